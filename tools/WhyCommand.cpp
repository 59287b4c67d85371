/*
 * Explains, for each input line, the phase and block of a brain that answer it and the candidate
 * answers. WhyCommand reads the brain, builds one Explainer around its text and feeds it lines
 * from the arguments or standard input. For each line the Explainer asks its BrainReplay for the
 * draws, a call that also fills the Explanation, and passes both to the JSON builder or the text
 * printer. These two share NearMiss and Shown, so both formats give the same reasons and answers.
 */
#include "analysis/BrainAnalysis.h"
#include "interpreter/BrainFormat.h"
#include "library/ZString.h"
#include "tools/BrainReplay.h"
#include "tools/BrainTool.h"
#include "tools/ToolJson.h"

#include <cstdio>
#include <iostream>

namespace {

// None leaves the switch for the last return, which also serves a value outside the enumerators.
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

// As the phases compare a line with a stimulus.
std::string Folded(std::string s)
{
    for (char& c : s)
        c = BrainFormat::Fold(c);
    return s;
}

// s trimmed as the interpreter trims a stimulus, Unicode spaces and all.
std::string WithoutOuterBlanks(const std::string& s)
{
    // The range is half-open and narrowed in place: for " hi " it starts as 0 and 4 and comes back
    // as 1 and 3, so substr takes two characters from index 1.
    int first = 0, end = static_cast<int>(s.size());
    z_trimRange(s.c_str(), first, end);
    return s.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first));
}

// Why a stimulus that did not answer came close: the line equals it but for blanks at its
// ends, or contains it but is of the other kind (a question for a statement partial, or the
// reverse). Empty when it did not come close.
std::string NearMiss(const BrainAnalysis::Block& block, const std::string& line, bool question)
{
    // find would report an empty stimulus inside every line, making each partial of the other kind
    // a near miss.
    if (block.stimulus.empty())
        return "";
    const std::string folded = Folded(line);
    const std::string stimulus = Folded(block.stimulus);
    // Stimulus "hello" and line "hello " differ as they stand but match once the line is trimmed.
    // The stimulus itself is compared untrimmed.
    if (block.marker == BrainFormat::kExact && folded != stimulus && WithoutOuterBlanks(folded) == stimulus)
        return "differs from it only by blanks at the line's ends, which an exact stimulus does not ignore";
    bool partial = block.marker == BrainFormat::kPartial || block.marker == BrainFormat::kPartialQuestion;
    bool forQuestions = block.marker == BrainFormat::kPartialQuestion;
    // A partial of the line's own kind gets no remark, since the kind cannot be why it failed.
    if (partial && forQuestions != question && folded.find(stimulus) != std::string::npos)
        return forQuestions ? "a question partial; the line is a statement (it does not end in \"?\")"
                            : "a statement partial; the line is a question (it ends in \"?\")";
    return "";
}

// Each candidate as the person sees it: the answer rebuilt as vurl rebuilds it, and its
// effects; index i of the result belongs to why.responses[i].
std::vector<const BrainReplay::Outcome*> Shown(
    const std::vector<BrainReplay::Draw>& draws, const BrainAnalysis::Explanation& why)
{
    // One draw may stand for several candidates, which then share its outcome; if two draws name
    // the same candidate, the later one wins. The pointers lead into draws, so draws must outlive
    // the result. A response that no draw names keeps nullptr, and both callers dereference every
    // slot, so the draws must cover all responses.
    std::vector<const BrainReplay::Outcome*> shown(why.responses.size(), nullptr);
    for (const BrainReplay::Draw& draw : draws) {
        for (int c : draw.candidates)
            shown[static_cast<std::size_t>(c)] = &draw.outcome;
    }
    return shown;
}

nlohmann::ordered_json BlockJson(const std::string& path, const BrainAnalysis::Block& block)
{
    return { { "file", path }, { "line", block.line }, { "column", block.column }, { "marker", block.marker },
        { "stimulus", block.stimulus } };
}

nlohmann::ordered_json WhyJson(const std::string& path, const std::string& line,
    const BrainAnalysis::Explanation& why, const std::vector<BrainReplay::Draw>& draws)
{
    nlohmann::ordered_json result
        = { { "input", line }, { "question", why.question }, { "phase", PhaseName(why.phase) } };
    // "block" is present in either case, null when nothing answers, while "report" is added just
    // for that case. Both arms of the conditional must be JSON values, hence the explicit null.
    result["block"] = why.block ? BlockJson(path, *why.block) : nlohmann::ordered_json(nullptr);
    if (!why.block)
        result["report"] = why.report;
    result["candidates"] = nlohmann::ordered_json::array();
    std::vector<const BrainReplay::Outcome*> shown = Shown(draws, why);
    // k indexes responses and shown alike, pairing the text as written in the brain with the
    // answer as the person sees it.
    for (std::size_t k = 0; k < why.responses.size(); ++k) {
        const BrainAnalysis::Response& response = why.responses[k];
        result["candidates"].push_back({ { "file", path }, { "line", response.line },
            { "column", response.column }, { "text", response.text }, { "answer", shown[k]->answer },
            { "effects", shown[k]->effects } });
    }
    result["tried"] = nlohmann::ordered_json::array();
    for (const BrainAnalysis::Block* tried : why.tried) {
        nlohmann::ordered_json block = BlockJson(path, *tried);
        std::string miss = NearMiss(*tried, line, why.question);
        // The key is left out, not set to an empty string, when the block did not come close.
        if (!miss.empty())
            block["nearMiss"] = miss;
        result["tried"].push_back(block);
    }
    return result;
}

// Keeps one replay of the brain for the whole run, so the text is handed over once however many
// lines follow.
class Explainer {
public:
    Explainer(const std::string& path, const std::string& text, WhyDetail detail, OutputFormat format)
        : path(path)
        , replay(text)
        , detail(detail)
        , format(format)
    {
    }

    void Explain(const std::string& line)
    {
        BrainAnalysis::Explanation why;
        // Draws fills why besides returning the draws, so it has to run before either form of
        // output.
        std::vector<BrainReplay::Draw> draws = replay.Draws(line, why);
        if (format == OutputFormat::Json)
            PrintJson(WhyJson(path, line, why, draws));
        else
            PrintText(line, why, draws);
    }

private:
    void PrintText(const std::string& line, const BrainAnalysis::Explanation& why,
        const std::vector<BrainReplay::Draw>& draws)
    {
        PrintLine("> " + line);
        if (detail == WhyDetail::StimuliTried) {
            for (const BrainAnalysis::Block* tried : why.tried) {
                std::string miss = NearMiss(*tried, line, why.question);
                PrintLine("  tried " + Place(*tried) + " (" + HeadText(*tried)
                    + "): " + (miss.empty() ? "no match" : "no match, " + miss));
            }
            // Looks through all blocks for partials of the other kind that contain the line's near
            // match. For the question "are you a robot?", a statement partial "robot" is listed
            // here as not tried.
            for (const BrainAnalysis::Block& block : replay.Analysis().Blocks()) {
                bool otherKind = (block.marker == BrainFormat::kPartial && why.question)
                    || (block.marker == BrainFormat::kPartialQuestion && !why.question);
                std::string miss = otherKind ? NearMiss(block, line, why.question) : "";
                if (!miss.empty())
                    PrintLine("  not tried " + Place(block) + " (" + HeadText(block) + "): " + miss);
            }
        }
        const std::string kind = why.question ? "question" : "statement";
        // Everything after this branch dereferences why.block, so the return is needed.
        if (!why.block) {
            PrintLine("  " + kind + ", phase none: no block answers; the interpreter reports \"" + why.report
                + "\"");
            return;
        }
        PrintLine("  " + kind + ", phase " + PhaseName(why.phase) + ": block " + Place(*why.block) + " ("
            + HeadText(*why.block) + ")");
        // A block can answer without having responses; the loop below then prints nothing, and
        // this line says why.
        if (why.responses.empty())
            PrintLine("  no candidate: the answer is empty");
        std::vector<const BrainReplay::Outcome*> shown = Shown(draws, why);
        for (std::size_t k = 0; k < why.responses.size(); ++k) {
            PrintLine("  candidate " + path + ":" + std::to_string(why.responses[k].line) + ": "
                + shown[k]->answer);
            for (const std::string& effect : shown[k]->effects)
                PrintLine("    ! " + effect);
        }
    }

    std::string Place(const BrainAnalysis::Block& block) const
    {
        return path + ":" + std::to_string(block.line);
    }

    std::string path;
    BrainReplay replay;
    WhyDetail detail;
    OutputFormat format;
};

} // namespace

// For callers that hold their own replay. It ends in the same builder as Explain, so both give a
// document of the same shape.
nlohmann::ordered_json WhyJson(BrainReplay& replay, const std::string& path, const std::string& line)
{
    BrainAnalysis::Explanation why;
    std::vector<BrainReplay::Draw> draws = replay.Draws(line, why);
    return WhyJson(path, line, why, draws);
}

int WhyCommand(const std::string& brain, const std::vector<std::string>& lines, LinesFrom from,
    WhyDetail detail, OutputFormat format)
{
    std::string text;
    if (!ReadBrainToolFile(brain, text))
        return 2;
    Explainer explainer(brain, text, detail, format);
    // Needs no check for failed output, as the operands are finite and PrintLine drops what
    // follows a failed write.
    if (from == LinesFrom::Operands) {
        for (const std::string& line : lines)
            explainer.Explain(CutLongLine(line));
        return FinishOutput(0);
    }
    // Lines as the line mode reads them: the line feed and one carriage return before it go.
    std::string line;
    // A reader that has gone ends the run: the lines may never end.
    while (!OutputFailed() && std::getline(std::cin, line)) {
        line = CutLongLine(std::move(line));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // An empty line is explained like any other; the loop ends at the end of input or once
        // output has failed.
        explainer.Explain(line);
    }
    // Zero becomes 2 here if a write failed on the way.
    return FinishOutput(0);
}
