#pragma once

#include <string>
#include <vector>

// The commands of vurl-brain. Each prints on stdout and returns the exit status: 0 when
// all is well, 1 when a brain has an error or a transcript fails, 2 when a file cannot be
// read (reported on stderr as "vurl-brain: FILE: reason").

int CheckCommand(const std::vector<std::string>& brains, bool warningsAreErrors);

// lines: the user lines to explain; fromInput reads them from stdin instead, one a line.
int WhyCommand(const std::string& brain, const std::vector<std::string>& lines, bool fromInput, bool verbose);

// listAll also fails a line whose block has a response its transcript does not list.
int TestCommand(const std::string& brain, const std::vector<std::string>& transcripts, bool listAll);

// Writes one line of output (without its line feed) on stdout. On a terminal control
// bytes and malformed UTF-8 show as replacement characters, and a line feed or carriage
// return inside `line` does wherever it goes. After a failed write it writes nothing.
void PrintLine(const std::string& line);

// Whether some output could not be written.
bool OutputFailed();

// The exit status to end with: `status`, or 2 after "vurl-brain: write error: REASON" on
// stderr when some output could not be written.
int FinishOutput(int status);

// Reads a whole file into text; on failure reports it on stderr and gives false.
bool ReadBrainToolFile(const std::string& path, std::string& text);
