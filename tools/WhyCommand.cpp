#include "BrainAnalysis.h"
#include "BrainTool.h"

#include <cstdio>
#include <iostream>

namespace {

const char* PhaseName(BrainAnalysis::Phase phase)
{
    switch (phase) {
    case BrainAnalysis::Phase::Exact:
        return "exact";
    case BrainAnalysis::Phase::Partial:
        return "partial";
    case BrainAnalysis::Phase::Else:
        return "else";
    case BrainAnalysis::Phase::None:
        break;
    }
    return "none";
}

std::string HeadText(const BrainAnalysis::Block& block)
{
    if (block.marker[0] == 'e')
        return block.marker;
    return block.marker + " \"" + block.stimulus + "\"";
}

void Explain(const BrainAnalysis& analysis, const std::string& path, const std::string& line, bool verbose)
{
    BrainAnalysis::Explanation why = analysis.Explain(line);
    PrintLine("> " + line);
    if (verbose) {
        for (const BrainAnalysis::Block* tried : why.tried)
            PrintLine("  tried " + path + ":" + std::to_string(tried->line) + " (" + HeadText(*tried) + "): no match");
    }
    const std::string kind = why.question ? "question" : "statement";
    if (!why.block) {
        PrintLine("  " + kind + ", phase none: no block answers; the interpreter reports \"" + why.report + "\"");
        return;
    }
    PrintLine("  " + kind + ", phase " + PhaseName(why.phase) + ": block " + path + ":" + std::to_string(why.block->line)
        + " (" + HeadText(*why.block) + ")");
    if (why.responses.empty())
        PrintLine("  no candidate: the answer is empty");
    for (const BrainAnalysis::Response& response : why.responses)
        PrintLine("  candidate " + path + ":" + std::to_string(response.line) + ": " + response.text);
}

} // namespace

int WhyCommand(const std::string& brain, const std::vector<std::string>& lines, bool fromInput, bool verbose)
{
    std::string text;
    if (!ReadBrainToolFile(brain, text))
        return 2;
    BrainAnalysis analysis(text);
    if (!fromInput) {
        for (const std::string& line : lines)
            Explain(analysis, brain, line, verbose);
        return FinishOutput(0);
    }
    // Lines as the line mode reads them: the line feed and one carriage return before it go.
    std::string line;
    // A reader that has gone ends the run: the lines may never end.
    while (!OutputFailed() && std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Explain(analysis, brain, line, verbose);
    }
    return FinishOutput(0);
}
