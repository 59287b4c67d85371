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
    std::printf("> %s\n", line.c_str());
    if (verbose) {
        for (const BrainAnalysis::Block* tried : why.tried)
            std::printf("  tried %s:%d (%s): no match\n", path.c_str(), tried->line, HeadText(*tried).c_str());
    }
    const char* kind = why.question ? "question" : "statement";
    if (!why.block) {
        std::printf("  %s, phase none: no block answers; the interpreter reports \"%s\"\n", kind, why.report.c_str());
        return;
    }
    std::printf("  %s, phase %s: block %s:%d (%s)\n", kind, PhaseName(why.phase), path.c_str(), why.block->line,
        HeadText(*why.block).c_str());
    if (why.responses.empty())
        std::printf("  no candidate: the answer is empty\n");
    for (const BrainAnalysis::Response& response : why.responses)
        std::printf("  candidate %s:%d: %s\n", path.c_str(), response.line, response.text.c_str());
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
        return 0;
    }
    // Lines as the line mode reads them: the line feed and one carriage return before it go.
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Explain(analysis, brain, line, verbose);
        std::fflush(stdout);
    }
    return 0;
}
