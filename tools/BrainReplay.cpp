#include "BrainReplay.h"

#include "BrainFormat.h"

#include "ZBlooper.h"
#include "ZString.h"

#include <algorithm>
#include <ctime>

namespace {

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

} // namespace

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

BrainReplay::BrainReplay(const std::string& brainText)
    : analysis(brainText)
    , blooper(new RecordingBlooper)
    , interpreter(blooper, RecordedPlatform::Calls())
{
    blooper->effects = &loadReports;
    interpreter.Load(brainText.c_str());
    std::sort(loadReports.begin(), loadReports.end());
    blooper->boxes = !brainText.empty() && brainText[0] != '\0';
}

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
        RecordedPlatform::effects = &outcome.effects;
        RecordedPlatform::draw = d;
        RecordedPlatform::drawn = false;
        bool quit = false;
        char* answer = interpreter.Respond(line.c_str(), quit);
        outcome.answer = answer;
        z_del(answer);
        if (quit)
            outcome.effects.push_back("quit");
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
    return effect == "quit" || effect.compare(0, 4, "box ") == 0 || effect.compare(0, 4, "sys ") == 0
        || effect.compare(0, 7, "report ") == 0;
}

std::string HeadText(const BrainAnalysis::Block& block)
{
    if (block.marker == BrainFormat::kElse || block.marker == BrainFormat::kElseQuestion)
        return block.marker;
    return block.marker + " \"" + block.stimulus + "\"";
}
