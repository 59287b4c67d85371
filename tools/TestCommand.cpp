#include "BrainAnalysis.h"
#include "BrainTool.h"
#include "VurlInterpreter.h"
#include "ZBlooper.h"
#include "ZString.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What one user line is expected to give, or what one draw of it gave.
struct Outcome {
    std::string answer;
    std::vector<std::string> effects; // "quit", "box TEXT", "sys TEXT", "report TEXT", sorted
};

bool operator==(const Outcome& a, const Outcome& b)
{
    return a.answer == b.answer && a.effects == b.effects;
}

std::string Describe(const std::string& answer, const std::vector<std::string>& effects)
{
    std::string out = "\"" + answer + "\"";
    for (const std::string& effect : effects)
        out += " + ! " + effect;
    return out;
}

std::string DescribeEffects(const std::vector<std::string>& effects)
{
    std::string out;
    for (const std::string& effect : effects)
        out += (out.empty() ? "! " : " + ! ") + effect;
    return out.empty() ? "no report" : out;
}

std::string Describe(const std::vector<Outcome>& outcomes)
{
    std::string out;
    for (const Outcome& outcome : outcomes) {
        if (!out.empty())
            out += " or ";
        out += Describe(outcome.answer, outcome.effects);
    }
    return out.empty() ? "nothing" : out;
}

// The platform the transcripts run on: the draw is set from outside, and "<sys>" is
// recorded, never run.
struct RecordedPlatform {
    static int draw;
    static bool drawn;
    static std::vector<std::string>* effects;

    static std::time_t Time(std::time_t* out)
    {
        if (out)
            *out = 0;
        return 0;
    }
    static void Srand(unsigned) { }
    // The first call reseeds; the second is the draw.
    static int Rand()
    {
        if (!drawn) {
            drawn = true;
            return 0;
        }
        return draw;
    }
    static int System(const char* command)
    {
        effects->push_back(std::string("sys ") + command);
        return 0;
    }
    static VurlPlatform Calls() { return { Time, Srand, Rand, System }; }
};

int RecordedPlatform::draw;
bool RecordedPlatform::drawn;
std::vector<std::string>* RecordedPlatform::effects;

// Records reports. Respond shows a "<b>" box through the one-message form, which it
// otherwise uses only for an empty brain.
class RecordingBlooper : public ZBlooper {
public:
    RecordingBlooper()
        : ZBlooper("Vurl", "INTERPRETER ERROR")
    {
    }
    void Show(const char* message) override
    {
        effects->push_back((boxes ? "box " : "report ") + std::string(message));
    }
    void Show(const char* message, const char* detail) override
    {
        effects->push_back("report " + std::string(message) + detail);
    }

    std::vector<std::string>* effects = nullptr;
    bool boxes = false;
};

struct Step {
    int line;
    std::string input;
    std::vector<std::string> answers; // any one of them; none listed means the empty answer
    std::vector<std::string> effects;
};

class TranscriptRun {
public:
    TranscriptRun(const std::string& brainText, const std::string& transcriptPath, bool listAll)
        : analysis(brainText)
        , transcriptPath(transcriptPath)
        , listAll(listAll)
        , blooper(new RecordingBlooper)
        , interpreter(blooper, RecordedPlatform::Calls())
    {
        blooper->effects = &loadReports;
        interpreter.Load(brainText.c_str());
        std::sort(loadReports.begin(), loadReports.end());
        blooper->boxes = brainText.size() > 0 && brainText[0] != '\0';
    }

    void Run(const std::string& transcript)
    {
        Step load { 0, "", {}, {} };
        std::vector<Step> steps;
        // The line's step: loading until the first "> " line.
        auto step = [&]() -> Step& { return steps.empty() ? load : steps.back(); };
        int number = 0;
        for (std::size_t at = 0; at < transcript.size();) {
            std::size_t end = transcript.find('\n', at);
            if (end == std::string::npos)
                end = transcript.size();
            std::string line = transcript.substr(at, end - at);
            at = end + 1;
            // As the line mode reads its input: a carriage return before the line feed goes.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ++number;
            if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            if (line == ">" || line.compare(0, 2, "> ") == 0) {
                steps.push_back({ number, line.size() > 2 ? line.substr(2) : "", {}, {} });
            } else if (line == "<" || line.compare(0, 2, "< ") == 0) {
                if (steps.empty())
                    Fail(number, "an answer before any \"> \" line");
                else
                    step().answers.push_back(line.size() > 2 ? line.substr(2) : "");
            } else if (line.compare(0, 2, "! ") == 0) {
                std::string effect = line.substr(2);
                bool known = effect == "quit" || effect.compare(0, 4, "box ") == 0 || effect.compare(0, 4, "sys ") == 0
                    || effect.compare(0, 7, "report ") == 0;
                if (!known)
                    Fail(number, "unknown \"!\" line: expected \"! quit\", \"! box TEXT\", \"! sys TEXT\" or \"! report TEXT\"");
                else if (steps.empty() && effect.compare(0, 7, "report ") != 0)
                    Fail(number, "only \"! report TEXT\" may stand before the first \"> \" line, for loading's reports");
                else {
                    if (steps.empty() && load.line == 0)
                        load.line = number;
                    step().effects.push_back(effect);
                }
            } else {
                Fail(number, "not a transcript line: it must start with \"> \", \"< \", \"! \" or \"#\"");
            }
        }
        std::sort(load.effects.begin(), load.effects.end());
        if (load.effects != loadReports)
            Fail(load.effects.empty() ? 1 : load.line,
                "expected loading to give " + DescribeEffects(load.effects) + " got " + DescribeEffects(loadReports));
        else if (!load.effects.empty())
            ++passed;
        for (Step& s : steps)
            Check(s);
    }

    int passed = 0;
    int failed = 0;

private:
    void Fail(int line, const std::string& message)
    {
        PrintLine(transcriptPath + ":" + std::to_string(line) + ": " + message);
        ++failed;
    }

    // Answers the line once for every draw its block allows, its responses in file order
    // (the draw counts from the block's last response).
    std::vector<Outcome> Outcomes(const std::string& input)
    {
        BrainAnalysis::Explanation why = analysis.Explain(input);
        int draws = why.responses.empty() ? 1 : static_cast<int>(why.responses.size());
        std::vector<Outcome> outcomes;
        for (int d = draws - 1; d >= 0; --d) {
            Outcome outcome;
            blooper->effects = &outcome.effects;
            RecordedPlatform::effects = &outcome.effects;
            RecordedPlatform::draw = d;
            RecordedPlatform::drawn = false;
            bool quit = false;
            char* answer = interpreter.Respond(input.c_str(), quit);
            outcome.answer = answer;
            z_del(answer);
            if (quit)
                outcome.effects.push_back("quit");
            std::sort(outcome.effects.begin(), outcome.effects.end());
            if (std::find(outcomes.begin(), outcomes.end(), outcome) == outcomes.end())
                outcomes.push_back(outcome);
        }
        return outcomes;
    }

    void Check(Step& step)
    {
        if (step.answers.empty())
            step.answers.push_back("");
        std::sort(step.effects.begin(), step.effects.end());
        std::vector<Outcome> outcomes = Outcomes(step.input);
        auto listed = [&](const Outcome& outcome) {
            return outcome.effects == step.effects
                && std::find(step.answers.begin(), step.answers.end(), outcome.answer) != step.answers.end();
        };
        std::string expected;
        for (const std::string& answer : step.answers)
            expected += (expected.empty() ? "" : " or ") + Describe(answer, step.effects);
        if (std::none_of(outcomes.begin(), outcomes.end(), listed)) {
            Fail(step.line, "expected " + expected + " got " + Describe(outcomes));
            return;
        }
        if (listAll) {
            for (const Outcome& outcome : outcomes) {
                if (!listed(outcome)) {
                    Fail(step.line, "expected " + expected + " got " + Describe(outcome.answer, outcome.effects)
                            + " (a draw the transcript does not list)");
                    return;
                }
            }
        }
        ++passed;
    }

    BrainAnalysis analysis;
    std::string transcriptPath;
    bool listAll;
    RecordingBlooper* blooper; // owned by the interpreter
    VurlInterpreter interpreter;
    std::vector<std::string> loadReports;
};

} // namespace

int TestCommand(const std::string& brain, const std::vector<std::string>& transcripts, bool listAll)
{
    std::string brainText;
    if (!ReadBrainToolFile(brain, brainText))
        return 2;
    int passed = 0;
    int failed = 0;
    bool unreadable = false;
    for (const std::string& path : transcripts) {
        std::string transcript;
        if (!ReadBrainToolFile(path, transcript)) {
            unreadable = true;
            continue;
        }
        TranscriptRun run(brainText, path, listAll);
        run.Run(transcript);
        passed += run.passed;
        failed += run.failed;
    }
    PrintLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return FinishOutput(unreadable ? 2 : failed > 0 ? 1 : 0);
}
