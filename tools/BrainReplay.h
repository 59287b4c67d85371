#pragma once

#include "analysis/BrainAnalysis.h"
#include "interpreter/VurlInterpreter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A brain run through the real interpreter on a platform the tools control: the draw is set
// from outside, "<sys>" is recorded and never run, and reports are recorded, not shown. The
// transcript runner and the recorder both answer lines through it.
class BrainReplay {
public:
    // What one answer gave: its text and its effects ("quit", "box TEXT", "sys TEXT",
    // "report TEXT"), sorted.
    struct Outcome {
        std::string answer;
        std::vector<std::string> effects;
        bool operator==(const Outcome& other) const
        {
            return answer == other.answer && effects == other.effects;
        }
    };

    // One distinct outcome, and which of the answering block's candidates (indexes into
    // Explanation::responses) give it.
    struct Draw {
        Outcome outcome;
        std::vector<int> candidates;
    };

    explicit BrainReplay(const std::string& brainText);
    ~BrainReplay();

    const BrainAnalysis& Analysis() const { return analysis; }

    // What loading the brain reported, sorted, each as "report TEXT".
    const std::vector<std::string>& LoadReports() const { return loadReports; }

    // Answers line once for every draw its block allows, the candidates in file order; the
    // same outcome from several candidates is one draw. why tells how the line was answered.
    std::vector<Draw> Draws(const std::string& line, BrainAnalysis::Explanation& why);

private:
    class Platform;

    BrainAnalysis analysis;
    std::unique_ptr<Platform> platform; // before the interpreter, which uses it to the end
    class RecordingBlooper* blooper; // owned by the interpreter
    VurlInterpreter interpreter;
    std::vector<std::string> loadReports;
};

// A block's head as the tools name it: its marker, and its stimulus quoted.
std::string HeadText(const BrainAnalysis::Block& block);

// The effects' words: "quit" alone, the others followed by their text.
constexpr std::string_view kQuitEffect = "quit";
constexpr std::string_view kBoxEffect = "box ";
constexpr std::string_view kShellEffect = "sys ";
constexpr std::string_view kReportEffect = "report ";

// "quit", "box TEXT", "sys TEXT" or "report TEXT": the effects a transcript's "!" lines name.
bool IsKnownEffect(const std::string& effect);
