/*
 * Formats an interpreter's choice as one trace line giving the phase and the file lines of the
 * chosen block and response. Loaded has to run first with the same text the choice's offsets refer
 * to, because Line looks them up in the table it builds.
 */
#include "app/AnswerTrace.h"

#include <algorithm>
#include <filesystem>

namespace {

const char* PhaseName(VurlInterpreter::Choice::Phase phase)
{
    switch (phase) {
    case VurlInterpreter::Choice::Phase::Exact:
        return "exact";
    case VurlInterpreter::Choice::Phase::Partial:
        return "partial";
    case VurlInterpreter::Choice::Phase::Else:
        return "else";
    case VurlInterpreter::Choice::Phase::None:
        break;
    }
    return "none";
}

} // namespace

void AnswerTrace::Loaded(const std::string& brainPath, std::string_view text)
{
    path = brainPath;
    std::error_code failed;
    const std::string here = std::filesystem::current_path(failed).string() + "/";
    // An empty current path would make the prefix a bare "/" and strip the root from an absolute
    // path.
    if (!failed && here != "/" && path.rfind(here, 0) == 0)
        path.erase(0, here.size());
    lineStarts.clear();
    // Load reads the text up to its first NUL; offsets past it never come back.
    text = text.substr(0, text.find('\0'));
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        lineStarts.push_back(static_cast<int>(at + 1));
}

int AnswerTrace::LineOf(int offset) const
{
    return 1
        + static_cast<int>(
            std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
}

std::string AnswerTrace::Line(const VurlInterpreter::Choice& choice) const
{
    std::string line = std::string("trace: ") + PhaseName(choice.phase);
    if (choice.head < 0)
        return line + ", no block answers";
    line += " " + path + ":" + std::to_string(LineOf(choice.head));
    if (choice.response < 0)
        return line + ", no response";
    return line + ", response " + path + ":" + std::to_string(LineOf(choice.response));
}
