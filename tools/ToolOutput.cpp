#include "tools/BrainTool.h"

#include "kit/support/SafeText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int writeError = 0; // the first failed write's errno, or 0

} // namespace

void PrintLine(const std::string& line)
{
    // Brains and transcripts are other people's text: a terminal must not act on their
    // escape sequences, and one printed line must stay one line for editors and scripts.
    static const kit::TextSink sink = kit::SinkFor(1);
    if (writeError != 0)
        return;
    const std::string shown = kit::SafeText(line, sink, kit::LineBreaks::Replace) + "\n";
    if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size() || std::fflush(stdout) != 0)
        writeError = errno != 0 ? errno : EIO;
}

bool OutputFailed()
{
    return writeError != 0;
}

int FinishOutput(int status)
{
    if (writeError == 0 && std::fflush(stdout) != 0)
        writeError = errno != 0 ? errno : EIO;
    if (writeError == 0)
        return status;
    std::fprintf(stderr, "vurl-brain: write error: %s\n", std::strerror(writeError));
    return 2;
}

namespace {

std::string PlaceText(const ToolPlace& place)
{
    return place.file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": ";
}

} // namespace

void PrintDiagnostic(const ToolDiagnostic& diagnostic)
{
    PrintLine(PlaceText(diagnostic.place) + diagnostic.severity + ": " + diagnostic.place.message);
    for (const ToolPlace& place : diagnostic.related)
        PrintLine(PlaceText(place) + "note: " + place.message);
}
