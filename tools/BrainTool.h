#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

// The commands of vurl-brain. Each prints on stdout and returns the exit status: 0 when
// all is well, 1 when a brain has an error or a transcript fails, 2 when a file cannot be
// read (reported on stderr as "vurl-brain: FILE: reason").

enum class OutputFormat { Text, Json, Sarif };

// Whether a warning fails the check as an error does (--werror).
enum class WarningsFail { No, Yes };

struct CheckOptions {
    WarningsFail warningsFail = WarningsFail::No; // --werror: every warning fails
    std::set<std::string> disabled; // -Wno-NAME: warnings and notes of these kinds are not shown
    std::set<std::string> failing; // -Werror=NAME: warnings of these kinds fail
    enum class Caret { Auto, Yes, No } caret = Caret::Auto; // the source line under each, on a terminal
    OutputFormat format = OutputFormat::Text;
};

int CheckCommand(const std::vector<std::string>& brains, const CheckOptions& options);

// Where why takes the user lines from: its operands, or stdin, one a line.
enum class LinesFrom { Operands, Input };

// What why tells of each line: the answering block and its candidates, or also every
// stimulus tried before it (--verbose).
enum class WhyDetail { Answer, StimuliTried };

// Each candidate is shown as the person would see it: the answer rebuilt, and its effects.
int WhyCommand(const std::string& brain, const std::vector<std::string>& lines, LinesFrom from,
    WhyDetail detail, OutputFormat format);

struct TestOptions {
    bool listAll = false; // also fail a line whose block has a response its transcript does not list
    bool coverage = false; // after the transcripts, the blocks and responses no line reached
    int minCoverage = -1; // with coverage: fail when a share reached is below this percentage
    OutputFormat format = OutputFormat::Text;
};

int TestCommand(
    const std::string& brain, const std::vector<std::string>& transcripts, const TestOptions& options);

// A transcript's lines, each its prefix and its text: a user line, an answer, an effect. A
// user line or an answer with no text may be its prefix's first character alone.
constexpr std::string_view kUserLinePrefix = "> ";
constexpr std::string_view kAnswerPrefix = "< ";
constexpr std::string_view kEffectPrefix = "! ";

// Reads user lines from stdin and writes the transcript of their answers that `test
// --all` passes, until the input ends or an answer ends the conversation.
int RecordCommand(const std::string& brain);

// Serves the Language Server Protocol on stdin and stdout until the client exits; 0 after a
// shutdown request, else 1.
int LanguageServerCommand();

// A place in a file, with what is said of it. LINE and COLUMN count from 1, COLUMN in bytes.
struct ToolPlace {
    std::string file;
    int line = 1;
    int column = 1;
    std::string message;
};

struct ToolDiagnostic {
    ToolPlace place;
    std::string severity; // "error", "warning" or "note"
    std::vector<ToolPlace> related; // other places it points at, each printed as a note
};

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE", then "FILE:LINE:COLUMN: note: MESSAGE" for each
// related place.
void PrintDiagnostic(const ToolDiagnostic& diagnostic);

// Writes one line of output (without its line feed) on stdout. On a terminal control
// bytes and malformed UTF-8 show as replacement characters, and a line feed or carriage
// return inside `line` does wherever it goes. After a failed write it writes nothing.
void PrintLine(const std::string& line);

// Whether some output could not be written.
bool OutputFailed();

// The exit status to end with: `status`, or 2 after "vurl-brain: write error: REASON" on
// stderr when some output could not be written.
int FinishOutput(int status);

// Reads a whole brain file into text, refusing one larger than the program loads with the
// program's words; on failure reports it on stderr ("vurl-brain: FILE: reason") and gives false.
bool ReadBrainToolFile(const std::string& path, std::string& text);

// Reads a whole file of any other kind (a transcript) into text, as ReadBrainToolFile does.
bool ReadToolFile(const std::string& path, std::string& text);

// Whether text begins with prefix.
inline bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A user line (without its line feed) cut as vurl's line mode cuts it, at the same limit and
// reported on stderr with the same words; the line mode then drops one carriage return at
// the end of what is left.
std::string CutLongLine(std::string line);
