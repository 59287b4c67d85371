// Cost of answering one line, by which phase answers it and by the brain's size.

#include "VurlInterpreter.h"
#include "ZString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A brain of about size bytes: name, version, then alternating exact and partial blocks of
// ordinary English, with the two else blocks last. Partial stimulus number k is "topic k".
std::string GeneratedBrain(std::size_t size)
{
    std::string brain = "n>> Bench\nv>> 5.1\n\n";
    std::string tail = "e>>\nr>> Tell me more about that.\nr>> Go on, please.\n<<<\n\n"
                       "e?>\nr>> I cannot say.\nr>> Ask me something else.\n<<<\n";
    for (int k = 0; brain.size() + tail.size() < size; ++k) {
        std::string n = std::to_string(k);
        brain += "s>> what is the meaning of sentence " + n + "\n"
                 "r>> Sentence " + n + " means just what it says, nothing more.\n"
                 "r>> Ask me about sentence " + n + " some other time.\n<<<\n\n"
                 "p>> topic " + n + "\n"
                 "r>> So you want to talk about topic " + n + ", @@2?\n"
                 "r>> Topic " + n + " is a fine subject for a chat.\n<<<\n\n";
    }
    return brain + tail;
}

int PartialTopicCount(const std::string& brain)
{
    int count = 0;
    for (std::size_t at = brain.find("p>> topic "); at != std::string::npos; at = brain.find("p>> topic ", at + 1))
        ++count;
    return count;
}

void RespondTo(benchmark::State& state, const std::string& brain, const std::string& line)
{
    VurlInterpreter interpreter(nullptr);
    interpreter.Load(brain.c_str());
    for (auto _ : state) {
        bool quit = false;
        char* answer = interpreter.Respond(line.c_str(), quit);
        benchmark::DoNotOptimize(answer);
        z_del(answer);
    }
    state.SetLabel(std::to_string(brain.size() / 1024) + " KB brain");
}

void FirstExactStimulus(benchmark::State& state)
{
    RespondTo(state, GeneratedBrain(state.range(0)), "What is the meaning of sentence 0");
}

// Matches no exact stimulus and the partial stimulus halfway down the brain.
void PartialStimulus(benchmark::State& state)
{
    std::string brain = GeneratedBrain(state.range(0));
    std::string topic = std::to_string(PartialTopicCount(brain) / 2);
    RespondTo(state, brain, "Could we chat about topic " + topic + " for a while");
}

void ElseBlock(benchmark::State& state)
{
    RespondTo(state, GeneratedBrain(state.range(0)), "Nothing in the brain mentions this line at all");
}

constexpr int kSmall = 16 * 1024;
constexpr int kMedium = 64 * 1024;
constexpr int kLarge = 1024 * 1024;

BENCHMARK(FirstExactStimulus)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);
BENCHMARK(PartialStimulus)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);
BENCHMARK(ElseBlock)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);

} // namespace
