#include "tools/BrainReplay.h"

#include "interpreter/BrainFormat.h"
#include "tools/BrainTool.h"

#include "library/ZBlooper.h"
#include "library/ZString.h"

#include <algorithm>
#include <ctime>

// The clock stands still, the draw is the one the replay asks for, and "<sys>" is recorded.
class BrainReplay::Platform final : public VurlPlatform {
public:
    // The next answer takes candidate draw (counted as the interpreter counts draws) and
    // records its effects in effects.
    void DrawNext(int draw, std::vector<std::string>& effects)
    {
        this->draw = draw;
        drawn = false;
        this->effects = &effects;
    }

    std::time_t time(std::time_t* out) override
    {
        if (out)
            *out = 0;
        return 0;
    }
    void srand(unsigned) override { }
    // The first call reseeds; the second is the draw.
    int rand() override
    {
        if (!drawn) {
            drawn = true;
            return 0;
        }
        return draw;
    }
    int system(const char* command) override
    {
        effects->push_back(std::string(kShellEffect) + command);
        return 0;
    }

private:
    int draw = 0;
    bool drawn = false;
    std::vector<std::string>* effects = nullptr;
};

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
        effects->push_back(std::string(boxes ? kBoxEffect : kReportEffect) + message);
    }
    void Show(const char* message, const char* detail) override
    {
        effects->push_back(std::string(kReportEffect) + message + detail);
    }

    std::vector<std::string>* effects = nullptr;
    bool boxes = false;
};

BrainReplay::BrainReplay(const std::string& brainText)
    : analysis(brainText)
    , platform(new Platform)
    , blooper(new RecordingBlooper)
    , interpreter(blooper, *platform)
{
    blooper->effects = &loadReports;
    interpreter.Load(brainText.c_str());
    std::sort(loadReports.begin(), loadReports.end());
    blooper->boxes = !brainText.empty() && brainText[0] != '\0';
}

BrainReplay::~BrainReplay() = default;

std::vector<BrainReplay::Draw> BrainReplay::Draws(const std::string& line, BrainAnalysis::Explanation& why)
{
    why = analysis.Explain(line);
    const int count = static_cast<int>(why.responses.size());
    const int draws = count == 0 ? 1 : count;
    std::vector<Draw> result;
    // Draw d takes the candidate count - 1 - d, so counting d down gives file order.
    for (int d = draws - 1; d >= 0; --d) {
        Outcome outcome;
        blooper->effects = &outcome.effects;
        platform->DrawNext(d, outcome.effects);
        bool quit = false;
        char* answer = interpreter.Respond(line.c_str(), quit);
        outcome.answer = answer;
        z_del(answer);
        if (quit)
            outcome.effects.emplace_back(kQuitEffect);
        std::sort(outcome.effects.begin(), outcome.effects.end());
        auto same = std::find_if(
            result.begin(), result.end(), [&](const Draw& draw) { return draw.outcome == outcome; });
        if (same == result.end())
            same = result.insert(result.end(), Draw { outcome, {} });
        if (count > 0)
            same->candidates.push_back(count - 1 - d);
    }
    return result;
}

bool IsKnownEffect(const std::string& effect)
{
    return effect == kQuitEffect || StartsWith(effect, kBoxEffect) || StartsWith(effect, kShellEffect)
        || StartsWith(effect, kReportEffect);
}

std::string HeadText(const BrainAnalysis::Block& block)
{
    if (block.marker == BrainFormat::kElse || block.marker == BrainFormat::kElseQuestion)
        return block.marker;
    return block.marker + " \"" + block.stimulus + "\"";
}
