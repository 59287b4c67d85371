#include "tools/BrainReplay.h"
#include "tools/BrainTool.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A transcript line of the kind prefix starts: the prefix and text, or for no text the
// prefix's first character alone.
std::string TranscriptLine(std::string_view prefix, const std::string& text)
{
    return text.empty() ? std::string(prefix.substr(0, 1)) : std::string(prefix) + text;
}

void PrintAnswer(const BrainReplay::Outcome& outcome)
{
    PrintLine(TranscriptLine(kAnswerPrefix, outcome.answer));
}

void PrintEffects(const std::vector<std::string>& effects)
{
    for (const std::string& effect : effects)
        PrintLine(std::string(kEffectPrefix) + effect);
}

// Writes every draw of one line so that `test --all` passes it: when the draws share their
// effects, the answers and then the effects once; otherwise each answer with its own
// effects below it, those with effects first, which is what pairs them.
void PrintDraws(std::vector<BrainReplay::Draw> draws)
{
    bool sameEffects = std::all_of(draws.begin(), draws.end(),
        [&](const BrainReplay::Draw& d) { return d.outcome.effects == draws.front().outcome.effects; });
    if (sameEffects) {
        if (draws.size() > 1 || !draws.front().outcome.answer.empty())
            for (const BrainReplay::Draw& d : draws)
                PrintAnswer(d.outcome);
        PrintEffects(draws.front().outcome.effects);
        return;
    }
    std::stable_partition(
        draws.begin(), draws.end(), [](const BrainReplay::Draw& d) { return !d.outcome.effects.empty(); });
    for (const BrainReplay::Draw& d : draws) {
        PrintAnswer(d.outcome);
        PrintEffects(d.outcome.effects);
    }
}

} // namespace

int RecordCommand(const std::string& brain)
{
    std::string text;
    if (!ReadBrainToolFile(brain, text))
        return 2;
    BrainReplay replay(text);
    PrintLine("# Recorded by vurl-brain record from " + brain + "; replay it with vurl-brain test --all.");
    for (const std::string& report : replay.LoadReports())
        PrintLine(std::string(kEffectPrefix) + report);
    // Lines as the line mode reads them: the line feed and one carriage return before it go.
    std::string line;
    while (!OutputFailed() && std::getline(std::cin, line)) {
        line = CutLongLine(std::move(line));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        BrainAnalysis::Explanation why;
        std::vector<BrainReplay::Draw> draws = replay.Draws(line, why);
        PrintLine("");
        PrintLine(TranscriptLine(kUserLinePrefix, line));
        PrintDraws(draws);
        // Nothing after an answer that always quits can be reached.
        bool alwaysQuits = std::all_of(draws.begin(), draws.end(), [](const BrainReplay::Draw& d) {
            return std::find(d.outcome.effects.begin(), d.outcome.effects.end(), kQuitEffect)
                != d.outcome.effects.end();
        });
        if (alwaysQuits)
            break;
    }
    return FinishOutput(0);
}
