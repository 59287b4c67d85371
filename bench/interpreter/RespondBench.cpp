// Cost of answering one line, by which phase answers it and by the brain's size, beside the
// naive scanner; and the cost of an answer whose response has very many items.

#include "analysis/BrainAnalysis.h"
#include "bench/interpreter/NaiveScanner.h"
#include "interpreter/VurlInterpreter.h"
#include "library/ZString.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

namespace {

// A topic's number, six digits wide: no topic's stimulus is then a part of another's line
// ("topic 3" would answer "topic 32" from near the top of the brain).
std::string TopicNumber(int k)
{
    std::string n = std::to_string(k);
    return std::string(n.size() < 6 ? 6 - n.size() : 0, '0') + n;
}

// A brain of about size bytes: name, version, then alternating exact and partial blocks of
// ordinary English, with the two else blocks last. Exact stimulus number k is "what is the
// meaning of sentence k", partial stimulus number k is "topic " and TopicNumber(k).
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
                 "p>> topic " + TopicNumber(k) + "\n"
                 "r>> So you want to talk about topic " + TopicNumber(k) + ", @@2?\n"
                 "r>> Topic " + TopicNumber(k) + " is a fine subject for a chat.\n<<<\n\n";
    }
    return brain + tail;
}

int BlockPairs(const std::string& brain)
{
    int count = 0;
    for (std::size_t at = brain.find("p>> topic "); at != std::string::npos; at = brain.find("p>> topic ", at + 1))
        ++count;
    return count;
}

enum class Path { ExactFirst, ExactLast, Partial, Else };

std::string LineFor(Path path, const std::string& brain)
{
    int pairs = BlockPairs(brain);
    switch (path) {
    case Path::ExactFirst:
        return "What is the meaning of sentence 0";
    case Path::ExactLast:
        return "What is the meaning of sentence " + std::to_string(pairs - 1);
    case Path::Partial:
        // No exact stimulus, and the partial stimulus halfway down the brain.
        return "Could we chat about topic " + TopicNumber(pairs / 2) + " for a while";
    case Path::Else:
        return "Nothing in the brain mentions this line at all";
    }
    return "";
}

const char* NameOf(Path path)
{
    switch (path) {
    case Path::ExactFirst:
        return "first exact";
    case Path::ExactLast:
        return "last exact";
    case Path::Partial:
        return "partial halfway";
    case Path::Else:
        return "else";
    }
    return "";
}

// Answers the path's line again and again, with the interpreter or with the naive scanner,
// after checking that both give the same answer.
// The block the path's name says answers its line: checked once per brain through the
// analysis behind `vurl-brain why`, so that a figure is never the cost of another path. A
// line answered by the wrong block ends the benchmark.
void CheckLineHitsItsBlock(Path path, const std::string& brain, const std::string& line)
{
    static std::set<std::pair<Path, std::size_t>> checked;
    if (!checked.insert({ path, brain.size() }).second)
        return;
    const BrainAnalysis analysis(brain);
    const BrainAnalysis::Explanation why = analysis.Explain(line);
    const int pairs = BlockPairs(brain);
    BrainAnalysis::Phase phase = BrainAnalysis::Phase::Else;
    std::string stimulus;
    switch (path) {
    case Path::ExactFirst:
        phase = BrainAnalysis::Phase::Exact;
        stimulus = "what is the meaning of sentence 0";
        break;
    case Path::ExactLast:
        phase = BrainAnalysis::Phase::Exact;
        stimulus = "what is the meaning of sentence " + std::to_string(pairs - 1);
        break;
    case Path::Partial:
        phase = BrainAnalysis::Phase::Partial;
        stimulus = "topic " + TopicNumber(pairs / 2);
        break;
    case Path::Else:
        break;
    }
    const bool hit = why.phase == phase && why.block != nullptr
        && (path == Path::Else ? why.block->marker == "e>>" : why.block->stimulus == stimulus);
    if (!hit) {
        std::fprintf(stderr, "%s, %zu byte brain: \"%s\" is answered by %s on line %d, not by %s\n", NameOf(path),
            brain.size(), line.c_str(),
            why.block ? ("\"" + why.block->marker + " " + why.block->stimulus + "\"").c_str() : "no block",
            why.block ? why.block->line : 0, path == Path::Else ? "the else block" : ("\"" + stimulus + "\"").c_str());
        std::exit(1);
    }
}

void Answer(benchmark::State& state, Path path, bool naive)
{
    const std::string brain = GeneratedBrain(state.range(0));
    const std::string loaded = brain + "\n";
    const std::string line = LineFor(path, brain);
    CheckLineHitsItsBlock(path, brain, line);
    VurlInterpreter interpreter(nullptr);
    interpreter.Load(brain.c_str());

    bool quit = false;
    // The draw is seeded from the clock, which may tick between the two answers: a second
    // try settles whether they differ.
    bool same = false;
    for (int attempt = 0; attempt < 2 && !same; ++attempt) {
        char* ours = interpreter.Respond(line.c_str(), quit);
        char* theirs = NaiveRespond(interpreter, loaded.c_str(), line.c_str(), quit);
        same = std::string(ours) == theirs;
        z_del(ours);
        z_del(theirs);
    }
    if (!same) {
        state.SkipWithError("the naive scanner answers differently");
        return;
    }

    for (auto _ : state) {
        char* answer = naive ? NaiveRespond(interpreter, loaded.c_str(), line.c_str(), quit)
                             : interpreter.Respond(line.c_str(), quit);
        benchmark::DoNotOptimize(answer);
        z_del(answer);
    }
    state.SetLabel(std::string(NameOf(path)) + ", " + std::to_string(brain.size() / 1024) + " KB brain");
    state.counters["ns_per_KB"] = benchmark::Counter(static_cast<double>(state.iterations()) * brain.size() / 1024,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Respond_ExactFirst(benchmark::State& state) { Answer(state, Path::ExactFirst, false); }
void Respond_ExactLast(benchmark::State& state) { Answer(state, Path::ExactLast, false); }
void Respond_Partial(benchmark::State& state) { Answer(state, Path::Partial, false); }
void Respond_Else(benchmark::State& state) { Answer(state, Path::Else, false); }
void Naive_ExactFirst(benchmark::State& state) { Answer(state, Path::ExactFirst, true); }
void Naive_ExactLast(benchmark::State& state) { Answer(state, Path::ExactLast, true); }
void Naive_Partial(benchmark::State& state) { Answer(state, Path::Partial, true); }
void Naive_Else(benchmark::State& state) { Answer(state, Path::Else, true); }

constexpr int kSmall = 16 * 1024;
constexpr int kMedium = 256 * 1024;
constexpr int kLarge = 1024 * 1024;
// Only Respond runs on this one: that its cost per byte stays flat far past any brain a
// person writes.
constexpr int kHuge = 16 * 1024 * 1024;

#define BRAIN_SIZES(bench) BENCHMARK(bench)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge)
BRAIN_SIZES(Respond_ExactFirst)->Arg(kHuge);
BRAIN_SIZES(Naive_ExactFirst);
BRAIN_SIZES(Respond_ExactLast)->Arg(kHuge);
BRAIN_SIZES(Naive_ExactLast);
BRAIN_SIZES(Respond_Partial)->Arg(kHuge);
BRAIN_SIZES(Naive_Partial);
BRAIN_SIZES(Respond_Else)->Arg(kHuge);
BRAIN_SIZES(Naive_Else);

// One answer whose response is "@@1" and then items items: every item goes through the
// itemizer and the word substitution.
void ResponseItems(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    std::string response = "@@1";
    for (int k = 0; k < items; ++k)
        response += k % 2 ? " word" : " an";
    const std::string brain = "n>> Items\nv>> 5.1\ne>>\nr>> " + response + "\n<<<\n";
    VurlInterpreter interpreter(nullptr);
    interpreter.Load(brain.c_str());
    for (auto _ : state) {
        bool quit = false;
        char* answer = interpreter.Respond("hello there", quit);
        benchmark::DoNotOptimize(answer);
        z_del(answer);
    }
    state.SetLabel(std::to_string(brain.size() / 1024) + " KB response");
    state.counters["ns_per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * (items + 1),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(ResponseItems)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
