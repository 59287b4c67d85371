/*
 * Replays transcripts of expected conversations against a brain and reports where they differ and,
 * if asked, what they leave uncovered. TestCommand builds one BrainReplay and one TranscriptRun
 * for each transcript it can read; Run splits the text into raw steps, Pair gives the answers
 * their effects, and Check compares them with the replay's draws. The runs share one Coverage and
 * one list of diagnostics, so Coverage has to be sized from the analysis before the first run, and
 * Report reads it after the last. Failures in text format are printed as they are found, while
 * JSON is written once at the end.
 */
#include "analysis/BrainAnalysis.h"
#include "interpreter/BrainFormat.h"
#include "tools/BrainReplay.h"
#include "tools/BrainTool.h"
#include "tools/ToolJson.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Outcome = BrainReplay::Outcome;

// Whether a transcript line is of the kind prefix starts: the prefix and a text, or its first
// character alone.
bool IsLineOf(const std::string& line, std::string_view prefix)
{
    // The bare first character stands for an empty text, so ">" is an empty user line. This is the
    // form the record command writes for one.
    return StartsWith(line, prefix) || line == prefix.substr(0, 1);
}

// The text of a transcript line of the kind prefix starts.
std::string TextOf(const std::string& line, std::string_view prefix)
{
    // A bare first character and a prefix with nothing after it both give the empty text; "> hi"
    // gives "hi".
    return line.size() > prefix.size() ? line.substr(prefix.size()) : "";
}

std::string Describe(const std::string& answer, const std::vector<std::string>& effects)
{
    // Written the way a transcript would say it: the answer Bye with the effect quit becomes "Bye"
    // + ! quit, with the quotes showing even an empty answer.
    std::string out = "\"" + answer + "\"";
    for (const std::string& effect : effects)
        out += " + ! " + effect;
    return out;
}

std::string DescribeEffects(const std::vector<std::string>& effects)
{
    // Used for loading, where there is no answer to name: two effects are joined as "! A + ! B",
    // and an empty list reads "no report".
    std::string out;
    for (const std::string& effect : effects)
        out += (out.empty() ? "! " : " + ! ") + effect;
    return out.empty() ? "no report" : out;
}

// A "<" or "!" line of a transcript.
struct Expectation {
    int line;
    std::string text;
};

// One answer a user line may give: a "<" line (line 0 when the step has none, for the
// empty answer) and the effects that go with it.
struct Alternative {
    int line;
    std::string answer;
    // Check compares these texts with an outcome's effects as whole lists, so the order matters
    // and an effect listed twice has to happen twice.
    std::vector<Expectation> effects; // sorted by text

    std::vector<std::string> EffectTexts() const
    {
        std::vector<std::string> texts;
        for (const Expectation& effect : effects)
            texts.push_back(effect.text);
        return texts;
    }

    // Run uses this to find the steps after which the conversation cannot go on.
    bool Quits() const
    {
        return std::any_of(
            effects.begin(), effects.end(), [](const Expectation& e) { return e.text == kQuitEffect; });
    }
};

// A "> " line and what the lines after it expect of it.
struct Step {
    int line;
    std::string input;
    // Has at least one entry, as Pair adds the empty answer when the step lists none; Blame relies
    // on that when it takes the first.
    std::vector<Alternative> alternatives;
};

// A step's "<" and "!" lines in their order, before they are paired.
struct RawStep {
    // Stays 0 for the reports expected of loading, which belong to no "> " line.
    int line = 0;
    std::string input;
    std::vector<std::pair<char, Expectation>> items;
};

// A transcript's "!" lines apply to every "<" line of their step, unless a "<" line follows
// a "!" line after the first "<": then each "!" line belongs to the "<" line above it, and
// those before the first "<" to all of them. So "< A", "! quit", "< B" says A quits and B
// does not, while every transcript written before the pairing keeps its meaning.
Step Pair(const RawStep& raw)
{
    std::vector<Expectation> shared;
    std::vector<Alternative> answers;
    bool paired = false;
    bool effectAfterAnswer = false;
    // The first pass only finds out which of the two meanings applies, since that can depend on
    // the step's last line. The second pass then hands out the effects.
    for (const auto& [kind, item] : raw.items) {
        if (kind == '<') {
            // Once set it stays set. In "< A", "! quit", "< B" the effect raises effectAfterAnswer
            // and B then sets paired; in "< A", "< B", "! quit" no answer follows the effect, so
            // quit goes to both.
            paired = paired || effectAfterAnswer;
            answers.push_back({ item.line, item.text, {} });
        } else if (!answers.empty()) {
            effectAfterAnswer = true;
        }
    }
    // The first pass needed these only to know whether an answer had come yet; the second one
    // fills the list again.
    answers.clear();
    for (const auto& [kind, item] : raw.items) {
        if (kind == '<')
            answers.push_back({ item.line, item.text, {} });
        else if (paired && !answers.empty())
            answers.back().effects.push_back(item);
        else
            shared.push_back(item);
    }
    // A step with no "<" line expects the empty answer. Its effects are all in shared at this
    // point, because pairing needs an answer to attach them to.
    if (answers.empty())
        answers.push_back({ 0, "", {} });
    for (Alternative& answer : answers) {
        answer.effects.insert(answer.effects.end(), shared.begin(), shared.end());
        // Sorted only after the shared effects have been added, since these can fall anywhere
        // among the answer's own.
        std::sort(answer.effects.begin(), answer.effects.end(),
            [](const Expectation& a, const Expectation& b) { return a.text < b.text; });
    }
    return { raw.line, raw.input, answers };
}

// Which blocks and responses the transcripts reached, over every transcript of a run.
struct Coverage {
    // Indexed by a block's position in the analysis, and responses also by the position in that
    // block's list. MarkReached writes without growing either, so both must have their full size
    // beforehand.
    std::vector<bool> blocks;
    std::vector<std::vector<bool>> responses;
};

// Checks one transcript. The counts of passed and failed are its own, while coverage and
// diagnostics belong to the caller and gather over all runs. It holds references to the caller's
// objects, which must outlive it.
class TranscriptRun {
public:
    TranscriptRun(BrainReplay& replay, const std::string& brainPath, const std::string& transcriptPath,
        const TestOptions& options, Coverage& coverage, std::vector<ToolDiagnostic>& out)
        : replay(replay)
        , brainPath(brainPath)
        , transcriptPath(transcriptPath)
        , options(options)
        , coverage(coverage)
        , out(out)
    {
    }

    void Run(const std::string& transcript)
    {
        // Reports that stand before the first "> " line are collected here and checked against
        // loading, ahead of all the steps.
        RawStep load;
        std::vector<RawStep> raw;
        int number = 0;
        // A line feed at the very end of the text does not produce one more, empty line, since the
        // loop stops once at reaches the size.
        for (std::size_t at = 0; at < transcript.size();) {
            std::size_t end = transcript.find('\n', at);
            if (end == std::string::npos)
                end = transcript.size();
            std::string line = transcript.substr(at, end - at);
            at = end + 1;
            // As the line mode reads its input: a carriage return before the line feed goes.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Counted before blank lines and comments are skipped, so reported numbers match the
            // file.
            ++number;
            if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            if (IsLineOf(line, kUserLinePrefix)) {
                // The same cut that the record command applies to its input, so a recorded long
                // line replays as the same line.
                raw.push_back({ number, CutLongLine(TextOf(line, kUserLinePrefix)), {} });
            } else if (IsLineOf(line, kAnswerPrefix)) {
                // A misplaced or malformed line is one failure and is left out of the steps;
                // reading goes on, so later mistakes are reported in the same run.
                if (raw.empty())
                    Fail(number, "an answer before any \"> \" line");
                else
                    raw.back().items.push_back({ '<', { number, TextOf(line, kAnswerPrefix) } });
            } else if (StartsWith(line, kEffectPrefix)) {
                std::string effect = TextOf(line, kEffectPrefix);
                if (!IsKnownEffect(effect))
                    Fail(number,
                        "unknown \"!\" line: expected \"! quit\", \"! box TEXT\", \"! sys TEXT\" or \"! "
                        "report TEXT\"");
                else if (raw.empty() && !StartsWith(effect, kReportEffect))
                    Fail(number,
                        "only \"! report TEXT\" may stand before the first \"> \" line, for loading's "
                        "reports");
                else
                    (raw.empty() ? load : raw.back()).items.push_back({ '!', { number, effect } });
            } else {
                Fail(number, "not a transcript line: it must start with \"> \", \"< \", \"! \" or \"#\"");
            }
        }
        CheckLoading(load);
        for (std::size_t k = 0; k < raw.size(); ++k) {
            Step step = Pair(raw[k]);
            Check(step);
            // Judged by what the transcript expects, not by what the brain did. If even one listed
            // answer does not quit, the conversation may go on and the later lines are checked.
            bool everyAnswerQuits = std::all_of(step.alternatives.begin(), step.alternatives.end(),
                [](const Alternative& a) { return a.Quits(); });
            if (everyAnswerQuits && k + 1 < raw.size()) {
                // With five steps and the second one ending the conversation, rest is 3 and the
                // message at the third step speaks of "this line and the 2 after it". All of them
                // together count as one failure.
                std::size_t rest = raw.size() - k - 1;
                Fail(raw[k + 1].line,
                    rest == 1 ? "this line is never reached: the conversation has ended"
                              : "this line and the " + std::to_string(rest - 1)
                            + " after it are never reached: the conversation has ended",
                    { { transcriptPath, step.line, 1,
                        "every answer listed for this line ends it (\"! quit\")" } });
                break;
            }
        }
    }

    // Counts the steps that held, plus one if loading's reports were expected and came as listed.
    int passed = 0;
    int failed = 0;

private:
    void Fail(int line, const std::string& message, std::vector<ToolPlace> related = {})
    {
        // The place is given with column 1, as expectations are whole lines. JSON output waits for
        // the complete list, while text is printed right away.
        out.push_back({ { transcriptPath, line, 1, message }, "error", std::move(related) });
        if (options.format == OutputFormat::Text)
            PrintDiagnostic(out.back());
        ++failed;
    }

    void CheckLoading(const RawStep& load)
    {
        std::vector<std::string> expected;
        for (const auto& item : load.items)
            expected.push_back(item.second.text);
        std::sort(expected.begin(), expected.end());
        if (expected != replay.LoadReports())
            Fail(load.items.empty() ? 1 : load.items.front().second.line,
                "expected loading to give " + DescribeEffects(expected) + " got "
                    + DescribeEffects(replay.LoadReports()));
        else if (!expected.empty())
            ++passed;
    }

    // The note that names what answered the line.
    ToolPlace Answerer(const BrainAnalysis::Explanation& why) const
    {
        // With no block to point at, the note names the start of the brain and quotes the report
        // instead.
        if (!why.block)
            return { brainPath, 1, 1,
                "no block answers the line: the interpreter reports \"" + why.report + "\"" };
        return { brainPath, why.block->line, why.block->column,
            "the line is answered by this block (" + HeadText(*why.block) + ")" };
    }

    void Check(const Step& step)
    {
        BrainAnalysis::Explanation why;
        // Draws also fills in why, which MarkReached, Answerer and the candidate lookup below
        // read, so it has to run first.
        std::vector<BrainReplay::Draw> draws = replay.Draws(step.input, why);
        // An outcome is listed when one alternative has both its answer and its full list of
        // effects; a right answer with one effect too many does not match.
        auto listed = [&](const Outcome& outcome) {
            return std::any_of(step.alternatives.begin(), step.alternatives.end(), [&](const Alternative& a) {
                return a.answer == outcome.answer && a.EffectTexts() == outcome.effects;
            });
        };
        // Done before the verdict, so a block that answered counts as reached even if the step
        // fails.
        MarkReached(why, draws, listed);

        std::string expected;
        for (const Alternative& a : step.alternatives)
            expected += (expected.empty() ? "" : " or ") + Describe(a.answer, a.EffectTexts());
        std::vector<ToolPlace> related;
        const ToolPlace forLine { transcriptPath, step.line, 1, "for the line \"" + step.input + "\"" };

        // Without listAll a single listed draw is enough. If there are no draws at all, this holds
        // too, and the message says "nothing".
        if (std::none_of(
                draws.begin(), draws.end(), [&](const BrainReplay::Draw& d) { return listed(d.outcome); })) {
            std::string got;
            for (const BrainReplay::Draw& d : draws)
                got += (got.empty() ? "" : " or ") + Describe(d.outcome.answer, d.outcome.effects);
            int blame = Blame(step, draws);
            // The note that quotes the user line is needed only when the failure is reported at
            // some other line.
            if (blame != step.line)
                related.push_back(forLine);
            related.push_back(Answerer(why));
            Fail(blame, "expected " + expected + " got " + (got.empty() ? "nothing" : got), related);
            return;
        }
        // Now each draw must be listed. The first that is not ends the check, so a step gives at
        // most one failure. A listed answer that no draw gives is not a failure in either mode.
        if (options.listAll) {
            for (const BrainReplay::Draw& d : draws) {
                if (listed(d.outcome))
                    continue;
                if (!d.candidates.empty()) {
                    // Candidates are positions in why.responses. Several may lead to the same
                    // outcome, and the first one is named.
                    const BrainAnalysis::Response& response = why.responses[d.candidates.front()];
                    related.push_back(
                        { brainPath, response.line, response.column, "the draw of this response" });
                }
                Fail(step.line,
                    "expected " + expected + " got " + Describe(d.outcome.answer, d.outcome.effects)
                        + " (a draw the transcript does not list)",
                    related);
                return;
            }
        }
        ++passed;
    }

    // The expectation line to report a failed step at: the "!" line of an effect that did not
    // happen beside an answer that came, else that answer's "<" line, else the first "<"
    // line; the "> " line when the step has none.
    static int Blame(const Step& step, const std::vector<BrainReplay::Draw>& draws)
    {
        for (const Alternative& a : step.alternatives) {
            for (const BrainReplay::Draw& d : draws) {
                if (d.outcome.answer != a.answer)
                    continue;
                for (const Expectation& effect : a.effects) {
                    if (std::find(d.outcome.effects.begin(), d.outcome.effects.end(), effect.text)
                        == d.outcome.effects.end())
                        return effect.line;
                }
                return a.line > 0 ? a.line : step.line;
            }
        }
        const Alternative& first = step.alternatives.front();
        return first.line > 0 ? first.line : step.line;
    }

    template <typename Listed>
    void MarkReached(
        const BrainAnalysis::Explanation& why, const std::vector<BrainReplay::Draw>& draws, Listed listed)
    {
        if (!why.block)
            return;
        // The explanation's block points into the analysis's own list, so the distance from the
        // list's start is its index in coverage.
        std::size_t b = static_cast<std::size_t>(why.block - replay.Analysis().Blocks().data());
        coverage.blocks[b] = true;
        for (const BrainReplay::Draw& d : draws) {
            // Responses count only through an outcome the transcript lists, so reaching a block
            // does not by itself cover all its responses.
            if (!listed(d.outcome))
                continue;
            for (int c : d.candidates)
                coverage.responses[b][static_cast<std::size_t>(c)] = true;
        }
    }

    BrainReplay& replay;
    const std::string& brainPath;
    std::string transcriptPath;
    const TestOptions& options;
    Coverage& coverage;
    std::vector<ToolDiagnostic>& out;
};

// "12.5%": truncated, so that a share short of the whole is never shown as 100%.
std::string Percent(int part, int whole)
{
    // Worked out in tenths of a percent: 1 of 8 is 125, shown as "12.5%", and 1999 of 2000 is 999,
    // shown as "99.9%". Nothing out of nothing counts as the whole, which also avoids dividing by
    // zero.
    long tenths = whole == 0 ? 1000 : 1000L * part / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

struct CoverageReport {
    std::vector<ToolDiagnostic> unreached;
    int blocks = 0, blocksReached = 0, responses = 0, responsesReached = 0;
};

// The blocks no line reached, and the responses of reached blocks that no line listed (an
// unreached block's responses are counted, not each named).
CoverageReport Report(const BrainAnalysis& analysis, const std::string& brainPath, const Coverage& coverage)
{
    CoverageReport report;
    const std::vector<BrainAnalysis::Block>& blocks = analysis.Blocks();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        std::vector<BrainAnalysis::Response> responses = analysis.ResponsesOf(blocks[b]);
        ++report.blocks;
        // Added before the block is looked up in coverage, so the responses of an unreached block
        // still lower the share of responses.
        report.responses += static_cast<int>(responses.size());
        if (!coverage.blocks[b]) {
            report.unreached.push_back(
                { { brainPath, blocks[b].line, blocks[b].column,
                      "no transcript line reaches this block (" + HeadText(blocks[b]) + ")" },
                    "note", {} });
            continue;
        }
        ++report.blocksReached;
        for (std::size_t k = 0; k < responses.size(); ++k) {
            if (coverage.responses[b][k]) {
                ++report.responsesReached;
                continue;
            }
            report.unreached.push_back({ { brainPath, responses[k].line, responses[k].column,
                                             "no transcript line lists the answer of this response" },
                "note", {} });
        }
    }
    return report;
}

} // namespace

int TestCommand(
    const std::string& brain, const std::vector<std::string>& transcripts, const TestOptions& options)
{
    std::string brainText;
    if (!ReadBrainToolFile(brain, brainText))
        return 2;
    BrainReplay replay(brainText);
    const std::vector<BrainAnalysis::Block>& blocks = replay.Analysis().Blocks();
    Coverage coverage;
    coverage.blocks.assign(blocks.size(), false);
    // Gives each block a row as long as its list of responses, in the order of Blocks, which is
    // how MarkReached and Report index it.
    for (const BrainAnalysis::Block& block : blocks)
        coverage.responses.emplace_back(replay.Analysis().ResponsesOf(block).size(), false);

    int passed = 0;
    int failed = 0;
    int ran = 0;
    bool unreadable = false;
    std::vector<ToolDiagnostic> diagnostics;
    for (const std::string& path : transcripts) {
        std::string transcript;
        if (!ReadToolFile(path, transcript)) {
            // The remaining transcripts still run and their results are printed, but the exit
            // status will be 2.
            unreadable = true;
            continue;
        }
        TranscriptRun run(replay, brain, path, options, coverage, diagnostics);
        run.Run(transcript);
        passed += run.passed;
        failed += run.failed;
        ++ran;
    }
    // A transcript that cannot be read is an error of its own, not a run that found nothing.
    if (ran == 0)
        return FinishOutput(2);

    bool belowMinimum = false;
    // Stays at zero without the coverage option; the shares built from it below are then not
    // printed.
    CoverageReport report;
    if (options.coverage) {
        report = Report(replay.Analysis(), brain, coverage);
        auto below = [&](int part, int whole) {
            // A negative minimum means that none was set, and a brain with nothing to cover cannot
            // fall short. Comparing products avoids rounding: 7 of 8 against 88 is 700 < 704, so
            // it is below.
            return options.minCoverage >= 0 && whole > 0
                && 100L * part < static_cast<long>(options.minCoverage) * whole;
        };
        // Blocks and responses must each reach the minimum; a high share of one does not make up
        // for the other.
        belowMinimum
            = below(report.blocksReached, report.blocks) || below(report.responsesReached, report.responses);
    }
    const std::string shares = std::to_string(report.blocksReached) + " of " + std::to_string(report.blocks)
        + " blocks (" + Percent(report.blocksReached, report.blocks) + "), "
        + std::to_string(report.responsesReached) + " of " + std::to_string(report.responses) + " responses ("
        + Percent(report.responsesReached, report.responses) + ")";

    if (options.format == OutputFormat::Json) {
        nlohmann::ordered_json result = { { "brain", brain }, { "passed", passed }, { "failed", failed } };
        result["diagnostics"] = nlohmann::ordered_json::array();
        for (const ToolDiagnostic& d : diagnostics)
            result["diagnostics"].push_back(DiagnosticJson(d));
        if (options.coverage) {
            nlohmann::ordered_json unreached = nlohmann::ordered_json::array();
            for (const ToolDiagnostic& d : report.unreached)
                unreached.push_back(DiagnosticJson(d));
            result["coverage"] = { { "blocks", report.blocks }, { "blocksReached", report.blocksReached },
                { "responses", report.responses }, { "responsesReached", report.responsesReached },
                { "unreached", unreached } };
            if (options.minCoverage >= 0)
                result["coverage"]["belowMinimum"] = belowMinimum;
        }
        PrintJson(result);
    } else {
        if (options.coverage) {
            // The failures are already out, printed by the runs, so only the coverage notes and
            // the totals are left to print here.
            for (const ToolDiagnostic& d : report.unreached)
                PrintDiagnostic(d);
            PrintLine("coverage: " + shares);
            if (belowMinimum)
                PrintLine("coverage below --min-coverage=" + std::to_string(options.minCoverage) + "%");
        }
        PrintLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    }
    // An unreadable transcript outranks the rest with 2; otherwise a failure or a missed minimum
    // gives 1.
    return FinishOutput(unreadable ? 2 : failed > 0 || belowMinimum ? 1 : 0);
}
