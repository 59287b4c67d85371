// Loads a fuzzed brain and answers fuzzed lines, checking every answer, report, quit flag,
// shell command and platform call against a plain model of loading, response selection and
// the output directives written here with std::string. Any difference aborts.
//
// Input: the brain text, then a NUL, then the user's lines separated by line feeds. Without
// a NUL the whole input is the brain and a few fixed lines are answered.

#include "fuzz/FuzzCheck.h"
#include "fuzz/ModelBlank.h"
#include "interpreter/BrainScan.h"
#include "interpreter/VurlInterpreter.h"
#include "library/ZBlooper.h"
#include "library/ZString.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Report {
    int form;
    std::string message;
    std::string detail;
    bool operator==(const Report& other) const
    {
        return form == other.form && message == other.message && detail == other.detail;
    }
};

std::string Describe(const std::vector<Report>& reports)
{
    std::string out;
    for (const Report& report : reports)
        out += "[" + std::to_string(report.form) + " '" + report.message + "' '" + report.detail + "'] ";
    return out;
}

class RecordingBlooper : public ZBlooper {
public:
    explicit RecordingBlooper(std::vector<Report>& log)
        : ZBlooper("Vurl", "INTERPRETER ERROR")
        , log(log)
    {
    }
    void Show(const char* message) override { log.push_back({ 1, message, "" }); }
    void Show(const char* message, const char* detail) override { log.push_back({ 2, message, detail }); }

private:
    std::vector<Report>& log;
};

// The platform under the fuzzer's control: a fixed clock, a generator whose values are
// recorded, and a shell that only records. A fuzzed "<sys>" must never reach a real shell.
class Platform : public VurlPlatform {
public:
    static constexpr std::time_t kNow = 1234567890;

    // The generator's values follow from seed.
    explicit Platform(std::uint32_t seed)
        : state(seed)
    {
    }

    // Forgets the calls of the answer before.
    void ForgetCalls()
    {
        timeCalls = 0;
        seeds.clear();
        rands.clear();
    }

    std::time_t time(std::time_t* out) override
    {
        ++timeCalls;
        if (out)
            *out = kNow;
        return kNow;
    }
    void srand(unsigned seed) override { seeds.push_back(seed); }
    int rand() override
    {
        state = state * 1103515245u + 12345u;
        int value = static_cast<int>(state & 0x7fffffffu);
        rands.push_back(value);
        return value;
    }
    int system(const char* command) override
    {
        commands.emplace_back(command);
        return 0;
    }

    int timeCalls = 0;
    std::vector<unsigned> seeds;
    std::vector<int> rands;
    std::vector<std::string> commands;

private:
    std::uint32_t state;
};

// The interpreter, keeping at most keptHeads heads of a kind from one line to the next.
class BoundedInterpreter : public VurlInterpreter {
public:
    BoundedInterpreter(ZBlooper* blooper, VurlPlatform& platform, int keptHeads)
        : VurlInterpreter(blooper, platform, keptHeads)
    {
    }
};

// ---- The model ----

using model::Trim;

// The format's lengths, written out here apart from the engine's: a marker is three
// characters, and its value starts after one more, the separator.
constexpr int kMarker = 3;
constexpr int kValue = kMarker + 1;
// The reseed multiplies the clock by the first draw modulo this, plus one.
constexpr int kSeedFactors = 90;

// Whether text starts with prefix; rest is then what follows it.
bool Opens(const std::string& text, const std::string& prefix, std::string& rest)
{
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    rest = text.substr(prefix.size());
    return true;
}

std::string Fold(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The first occurrence at or after from, or -1; a from outside the text gives -1.
int Find(const std::string& text, const std::string& what, int from)
{
    if (from < 0 || from >= static_cast<int>(text.size()))
        return -1;
    std::size_t at = text.find(what, from);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

struct Model {
    std::string brain; // the loaded text with its appended line feed
    std::string name;
    std::string version;
    std::vector<Report> reports;
    std::vector<std::string> commands;
};

std::string HeaderValue(Model& model, const std::string& marker, const char* missingReport)
{
    int at = Find(model.brain, marker, 0);
    if (at < 0) {
        model.reports.push_back({ 1, missingReport, "" });
        return "";
    }
    int lineEnd = Find(model.brain, "\n", at);
    // A marker that ends its line has no value.
    if (at + kValue > lineEnd)
        return "";
    return model.brain.substr(at + kValue, lineEnd - at - kValue);
}

void ModelLoad(Model& model, const std::string& text)
{
    model.brain = text + "\n";
    model.name = HeaderValue(model, "n>>", "Name marker not found: n>>");
    model.version = HeaderValue(model, "v>>", "Version marker not found: v>>");
    if (model.version != "5" && model.version != "5.1")
        model.reports.push_back({ 2, "Brain scripting language version not supported: ", model.version });
}

// The three phases as separate searches from the text's start. Gives the chosen block's
// start or -1.
int ModelChooseBlock(const Model& model, const std::string& input, bool question)
{
    const std::string& brain = model.brain;
    std::string foldedInput = Fold(input);
    for (int from = 0;;) {
        int at = Find(brain, "s>>", from);
        if (at < 0)
            break;
        int lineEnd = Find(brain, "\n", at + kValue);
        // A marker at the very end of the text holds no stimulus and ends the phase.
        if (lineEnd < 0)
            break;
        if (Fold(Trim(brain.substr(at + kValue, lineEnd - at - kValue))) == foldedInput)
            return lineEnd;
        from = lineEnd;
    }
    for (int from = 0;;) {
        int at = Find(brain, question ? "p?>" : "p>>", from);
        if (at < 0)
            break;
        int lineEnd = Find(brain, "\n", at + kValue);
        if (lineEnd < 0)
            break;
        std::string stimulus = Fold(Trim(brain.substr(at + kValue, lineEnd - at - kValue)));
        // An empty stimulus is found nowhere.
        if (!stimulus.empty() && foldedInput.find(stimulus) != std::string::npos)
            return lineEnd;
        from = lineEnd;
    }
    return Find(brain, question ? "e?>" : "e>>", 0);
}

// The directives of a trimmed response. Sets quit and gives the answer.
std::string ModelAnalyzeOutput(Model& model, const std::string& input, std::string response, bool& quit)
{
    const std::string wordItem = "@@";
    int at = Find(response, wordItem, 0);
    if (at >= 0) {
        const int digitAt = at + static_cast<int>(wordItem.size());
        char digit = digitAt < static_cast<int>(response.size()) ? response[digitAt] : '\0';
        std::size_t number = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        std::vector<std::string> words = Words(input);
        std::string word = number >= 1 && number <= words.size() ? words[number - 1] : "";
        std::string rebuilt;
        for (const std::string& item : Words(response))
            rebuilt += " " + (item.compare(0, wordItem.size(), wordItem) == 0 ? word : item);
        response = rebuilt;
    }
    std::string rest;
    if (Opens(response, "<q>", rest)) {
        quit = true;
        return Trim(rest);
    }
    if (Opens(response, "<b>", rest)) {
        model.reports.push_back({ 1, Trim(rest), "" });
        return "";
    }
    if (Opens(response, "<sys>", rest)) {
        model.commands.push_back(Trim(rest));
        return "";
    }
    return response;
}

// What Respond should give, with the generator values the engine drew (its first rand
// reseeds, its second draws). Also checks the calls of the platform.
std::string ModelRespond(Model& model, const Platform& platform, const std::string& input, bool& quit)
{
    const std::vector<int>& rands = platform.rands;
    if (model.brain.size() <= 1) {
        Expect(platform.timeCalls == 0 && rands.empty() && platform.seeds.empty(),
            "an empty brain touches the generator");
        model.reports.push_back({ 1, "File is of zero length.", "" });
        return "";
    }
    Expect(platform.timeCalls == 2, "clock calls", std::to_string(platform.timeCalls));
    Expect(rands.size() >= 1 && platform.seeds.size() == 2, "reseeding");
    const std::uint32_t factor = static_cast<std::uint32_t>(rands[0] % kSeedFactors);
    std::uint32_t seed = static_cast<std::uint32_t>(Platform::kNow) * factor + 1u;
    Expect(platform.seeds[0] == static_cast<unsigned>(Platform::kNow) && platform.seeds[1] == seed, "seeds");

    bool question = !input.empty() && input.back() == '?';
    int blockStart = ModelChooseBlock(model, input, question);
    if (blockStart < 0) {
        Expect(rands.size() == 1, "a draw without a block");
        model.reports.push_back({ 2, "Else marker not found: ", question ? "e?>" : "e>>" });
        return "";
    }
    // Every "r>>" before the block's first "<<<" is a candidate, several on one line too.
    int end = Find(model.brain, "<<<", blockStart);
    std::vector<int> responses;
    for (int at = Find(model.brain, "r>>", blockStart); at >= 0 && at < end;
         at = Find(model.brain, "r>>", at + kMarker))
        responses.push_back(at);
    if (responses.empty()) {
        Expect(rands.size() == 1, "a draw from an empty block");
        return "";
    }
    Expect(rands.size() == 2, "rand calls", std::to_string(rands.size()));
    int count = static_cast<int>(responses.size());
    // Draw i takes candidate i, and the block's last response is candidate 0.
    int chosen = responses[count - 1 - rands[1] % count];
    int first = chosen + kValue;
    int lineEnd = Find(model.brain, "\n", first);
    std::string response = lineEnd < 0 ? "" : model.brain.substr(first, lineEnd - first);
    return ModelAnalyzeOutput(model, input, Trim(response), quit);
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (lines.size() < 16) {
        std::size_t end = text.find('\n', start);
        // The engine reads a line as a C string, up to a NUL.
        lines.push_back(std::string(text.substr(start, end - start).c_str()));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void Answer(VurlInterpreter& interpreter, Platform& platform, Model& model, std::vector<Report>& reports,
    const std::string& line, bool& quit)
{
    platform.ForgetCalls();
    bool quitBefore = quit;
    char* answer = interpreter.Respond(line.c_str(), quit);
    Expect(answer != nullptr, "Respond gave null");
    bool modelQuit = quitBefore;
    std::string expected = ModelRespond(model, platform, line, modelQuit);
    Expect(std::string(answer) == expected, "answer",
        "line '" + line + "': got '" + std::string(answer) + "', expected '" + expected + "'");
    Expect(!quitBefore || quit, "quit went back to false");
    Expect(quit == modelQuit, "quit flag", "line '" + line + "'");
    Expect(reports == model.reports, "reports",
        "got " + Describe(reports) + " expected " + Describe(model.reports));
    Expect(platform.commands == model.commands, "shell commands");
    // Releases a heap answer; leaves the shared empty one. A leak here fails the run.
    z_del(answer);
}

void ExpectHeader(VurlInterpreter& interpreter, const Model& model)
{
    char* name = interpreter.GetName();
    char* version = interpreter.GetVersion();
    Expect(std::string(name) == model.name, "name", "got '" + std::string(name) + "'");
    Expect(std::string(version) == model.version, "version", "got '" + std::string(version) + "'");
    z_del(name);
    z_del(version);
}

// The marker search under the interpreter, against a plain substring search of the same
// text: every marker's occurrences found one by one, the heads as the phases visit them
// (every one, and those a line's filter lets by), and each line's end.
void CheckMarkerSearch(const std::string& text, std::uint32_t seed)
{
    const std::string markers[] = { "n>>", "v>>", "s>>", "p>>", "p?>", "e>>", "e?>", "r>>", "<<<" };
    for (const std::string& marker : markers) {
        for (int from = 0;;) {
            int expected = Find(text, marker, from);
            Expect(BrainScan::Find(text, marker, from) == expected, "BrainScan::Find",
                marker + " from " + std::to_string(from));
            if (expected < 0)
                break;
            // On past the hit by a few characters, as a phase goes on from the line's end.
            seed = seed * 1103515245u + 12345u;
            from = expected + 1 + static_cast<int>(seed >> 28);
        }
        // The heads as the phases walk them, every one and those a line's filter lets by.
        const std::string line = text.substr(0, seed % 7);
        const BrainScan::StartFilter filters[]
            = { BrainScan::StartFilter::Any(), BrainScan::StartFilter::Equal(line), BrainScan::StartFilter::Inside(line) };
        for (const BrainScan::StartFilter& filter : filters) {
            BrainScan::HeadSearch search(text, marker, filter);
            int at = 0;
            int lineEnd = 0;
            for (int expected = Find(text, marker, 0); expected >= 0;) {
                int expectedEnd = Find(text, "\n", expected + kValue);
                auto character = [&](int p) { return p < static_cast<int>(text.size()) ? text[p] : '\0'; };
                if (filter.Allows(character(expected + kValue), character(expected + kValue + 1))) {
                    Expect(search.Next(at, lineEnd) && at == expected && lineEnd == expectedEnd,
                        "BrainScan::HeadSearch", marker + " missed the head at " + std::to_string(expected));
                }
                expected = expectedEnd < 0 ? -1 : Find(text, marker, expectedEnd);
            }
            Expect(!search.Next(at, lineEnd), "BrainScan::HeadSearch", marker + " found a head at " + std::to_string(at));
        }
        // The same walks from one kept index, one after another, against the walks in the
        // text: a small bound, so that most walks go past it.
        BrainScan::HeadIndex index(marker, 1 + static_cast<int>(seed >> 29));
        index.Reset(text);
        for (int walk = 0; walk < 6; ++walk) {
            const BrainScan::StartFilter& filter = filters[(walk + seed) % 3];
            BrainScan::HeadSearch kept(index, filter);
            BrainScan::HeadSearch plain(text, marker, filter);
            // Some walks stop early, as a phase does at the stimulus it finds.
            const int stopAfter = walk % 2 == 0 ? 1 + walk : -1;
            for (int visited = 0; visited != stopAfter; ++visited) {
                int at = 0;
                int lineEnd = 0;
                int keptAt = 0;
                int keptLineEnd = 0;
                bool more = plain.Next(at, lineEnd);
                Expect(kept.Next(keptAt, keptLineEnd) == more && (!more || (keptAt == at && keptLineEnd == lineEnd)),
                    "BrainScan::HeadIndex", marker + " walk " + std::to_string(walk) + " head " + std::to_string(visited));
                if (!more)
                    break;
            }
        }
    }
    // The next line feed of every position, from one pass backwards.
    std::vector<int> nextLineFeed(text.size() + 1, -1);
    for (int p = static_cast<int>(text.size()) - 1; p >= 0; --p)
        nextLineFeed[p] = text[p] == '\n' ? p : nextLineFeed[p + 1];
    for (int from = 0; from <= static_cast<int>(text.size()); from += 1 + from % 61) {
        Expect(BrainScan::FindLineFeed(text, from) == nextLineFeed[from], "BrainScan::FindLineFeed",
            "from " + std::to_string(from));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string input(reinterpret_cast<const char*>(bytes), size);
    std::size_t split = input.find('\0');
    std::string brainText = input.substr(0, split);
    std::vector<std::string> lines = split == std::string::npos
        ? std::vector<std::string> { "hello", "How are you?", "", "?", "what is your name" }
        : SplitLines(input.substr(split + 1));

    std::uint32_t seed = 2166136261u;
    for (unsigned char c : input)
        seed = (seed ^ c) * 16777619u;
    Platform platform(seed);

    CheckMarkerSearch(brainText + "\n", seed);

    std::vector<Report> reports;
    Model model;
    {
        // Few heads kept now and then, so that the lines' walks go past the bound.
        const int keptHeads = seed % 4 == 0 ? 1 + static_cast<int>(seed >> 30) : BrainScan::HeadIndex::kBound;
        BoundedInterpreter interpreter(new RecordingBlooper(reports), platform, keptHeads);
        interpreter.Load(brainText.c_str());
        ModelLoad(model, brainText);
        Expect(reports == model.reports, "load reports", "got " + Describe(reports));
        ExpectHeader(interpreter, model);

        bool quit = false;
        for (const std::string& line : lines)
            Answer(interpreter, platform, model, reports, line, quit);

        // Another brain, the second half of this one: the heads kept of the first must not
        // answer from it.
        reports.clear();
        model = Model();
        const std::string secondBrain = brainText.substr(brainText.size() / 2);
        interpreter.Load(secondBrain.c_str());
        ModelLoad(model, secondBrain);
        model.commands = platform.commands;
        Expect(reports == model.reports, "second load reports", "got " + Describe(reports));
        for (const std::string& line : lines)
            Answer(interpreter, platform, model, reports, line, quit);

        // An empty brain after a full one: three load reports, then one report and an empty
        // answer per line.
        reports.clear();
        model = Model();
        interpreter.Load("");
        ModelLoad(model, "");
        Expect(reports.size() == 3, "an empty brain's load reports", Describe(reports));
        Expect(reports == model.reports, "an empty brain's load reports", Describe(reports));
        ExpectHeader(interpreter, model);
        reports.clear();
        model.reports.clear();
        model.commands = platform.commands;
        char* answer = interpreter.Respond(lines.front().c_str(), quit);
        Expect(answer == z_empty(), "an empty brain's answer");
        Expect(reports.size() == 1 && reports[0] == Report { 1, "File is of zero length.", "" },
            "an empty brain's report", Describe(reports));
    }
    return 0;
}
