// The block and candidates the analysis names for a line must be the ones Respond draws
// from: for every draw, Respond's answer, quit flag, reports and shell commands must be those
// of the named candidate expanded by AnalyzeOutput. Over the sample brains, the fixture
// brains, the fuzzers' corpus and random lines.

#include "analysis/BrainAnalysis.h"
#include "library/ZString.h"
#include "tests/interpreter/EngineDoubles.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Answer and Expand each fill one, and ExpectAgreement compares them field by field. randCalls is
// set by Answer alone; Expand leaves it 0, so it is checked against a fixed count instead of the
// other side.
struct Outcome {
    std::string answer;
    bool quit = false;
    std::vector<Report> reports;
    std::vector<std::string> commands;
    int randCalls = 0;
};

// Binary mode keeps carriage returns and NUL bytes as they are stored. A file that cannot be
// opened gives an empty string, not a failure.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A folder that cannot be opened gives an empty list without any complaint, so the caller has to
// check that enough was found. Entries that readdir does not mark as regular files are left out.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && entry->d_type == DT_REG)
                files.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    // readdir promises no order. The caller feeds all brains from one random generator, so a
    // changed order would change the generated lines of every later brain.
    std::sort(files.begin(), files.end());
    return files;
}

// Builds a new platform and interpreter for each call, so nothing remembered from an earlier line
// or draw can colour the result.
Outcome Answer(const std::string& brain, const std::string& line, int draw)
{
    // Declared outside the inner block so that both outlive the interpreter, which is given the
    // platform and a blooper that records into outcome.reports.
    ScriptedPlatform platform;
    Outcome outcome;
    {
        VurlInterpreter interpreter(new RecordingBlooper(outcome.reports), platform);
        interpreter.Load(brain.c_str());
        // Drops whatever loading reported; the reports compared later are those of Respond alone.
        outcome.reports.clear();
        // The first random number is fixed at 7 and the second is the draw under test.
        // ExpectAgreement relies on this order: a block without responses takes only the first, a
        // block with responses takes both.
        platform.randResults = { 7, draw };
        char* answer = interpreter.Respond(line.c_str(), outcome.quit);
        outcome.answer = answer;
        z_del(answer);
    }
    outcome.commands = platform.commands;
    outcome.randCalls = platform.randCalls;
    return outcome;
}

// The named candidate, as Respond hands it on to AnalyzeOutput.
Outcome Expand(const std::string& line, const std::string& response)
{
    ScriptedPlatform platform;
    Outcome outcome;
    {
        // No brain is loaded here, so the expansion can depend only on the line and the response
        // text.
        VurlInterpreter interpreter(new RecordingBlooper(outcome.reports), platform);
        // AnalyzeOutput takes a writable char array, so the text is copied to the heap with its
        // own terminator. The copy is not used again here; only the returned answer is freed.
        char* copy = new char[response.size() + 1];
        std::copy(response.begin(), response.end(), copy);
        copy[response.size()] = '\0';
        char* answer = interpreter.AnalyzeOutput(line.c_str(), copy, outcome.quit);
        outcome.answer = answer;
        z_del(answer);
    }
    outcome.commands = platform.commands;
    return outcome;
}

// Lines a brain is likely to meet: its own stimuli, changed in case, inside other text,
// as questions, and lines of random bytes.
std::vector<std::string> LinesFor(const BrainAnalysis& analysis, const std::string& brain, std::mt19937& random)
{
    std::vector<std::string> stimuli;
    // A line nothing answers is tried against every stimulus of its kind.
    BrainAnalysis::Explanation all = analysis.Explain("\x01no line looks like this\x01");
    for (const BrainAnalysis::Block* block : all.tried)
        stimuli.push_back(block->stimulus);
    // The closing question mark makes this line a question, so the blocks tried include the
    // partial stimuli for questions, which the first line does not reach. A stimulus listed by
    // both explanations merely yields its lines twice.
    BrainAnalysis::Explanation questions = analysis.Explain("\x01no line looks like this either\x01?");
    for (const BrainAnalysis::Block* block : questions.tried)
        stimuli.push_back(block->stimulus);

    std::vector<std::string> lines = { "", "?", " ", "hello", "HELLO", "what?", "bye", "my name is Ada Lovelace" };
    // Gives a number from 0 to n - 1. n must not be 0, since the remainder would then be
    // undefined.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (const std::string& stimulus : stimuli) {
        std::string upper = stimulus;
        // Raises about half of the ASCII small letters, giving mixed case. Bytes of accented
        // characters stay untouched, so the text remains valid UTF-8 if it was before.
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z' && random() % 2)
                c = static_cast<char>(c - 'a' + 'A');
        }
        lines.push_back(stimulus);
        lines.push_back(upper);
        lines.push_back(stimulus + "?");
        lines.push_back("so " + upper + " then");
        lines.push_back("and " + stimulus + " too?");
        lines.push_back(stimulus + " ");
    }
    // Holds marker and directive characters, blanks and bytes that are not valid UTF-8 on their
    // own. The array's size counts the closing NUL, hence the 1 taken off when a byte is picked.
    const char bytes[] = "abcdefghijklmnopqrstuvwxyz ABCXYZ?@<>rsvpe\t\r\x80\xc3\xa9\xff";
    for (int k = 0; k < 40; ++k) {
        std::string line;
        std::size_t length = pick(24);
        for (std::size_t i = 0; i < length; ++i)
            line += bytes[pick(sizeof bytes - 1)];
        // One line in three also gets a piece of the brain itself. The empty check must come
        // first, as it keeps pick from being called with 0.
        if (!brain.empty() && pick(3) == 0) {
            std::size_t at = pick(brain.size());
            std::string piece = brain.substr(at, pick(20));
            // Respond receives the line as a C string but Explain receives a std::string, so a NUL
            // would make the two see different lines. The piece is also cut at its first newline:
            // "hi\nr>> a" adds just "hi".
            piece.erase(std::remove(piece.begin(), piece.end(), '\0'), piece.end());
            line += piece.substr(0, piece.find('\n'));
        }
        if (pick(2))
            line += '?';
        lines.push_back(line);
    }
    return lines;
}

// Asks the analysis for its explanation once, then runs the interpreter for several draws. The
// ASSERT checks leave only this function, so callers must look at HasFailure themselves.
void ExpectAgreement(const BrainAnalysis& analysis, const std::string& brain, const std::string& line)
{
    BrainAnalysis::Explanation why = analysis.Explain(line);
    Outcome got = Answer(brain, line, 0);
    if (!why.block) {
        ASSERT_EQ(got.answer, "");
        // Must be an ASSERT, because the next check reads the first report.
        ASSERT_EQ(got.reports.size(), 1u);
        EXPECT_EQ(got.reports[0].message + got.reports[0].detail, why.report);
        return;
    }
    const std::vector<BrainAnalysis::Response>& candidates = why.responses;
    const int n = static_cast<int>(candidates.size());
    // Returning here also protects the remainder by n further down from a division by zero.
    if (n == 0) {
        EXPECT_EQ(got.answer, "");
        EXPECT_TRUE(got.reports.empty());
        EXPECT_EQ(got.randCalls, 1) << "a block without responses draws nothing";
        return;
    }
    // Draws past n tell a wrong count from a right one.
    for (int draw : { 0, 1, 2, n - 1, n, n + 1, 2 * n + 3, 31, 32, 33 }) {
        if (draw < 0)
            continue;
        SCOPED_TRACE("draw " + std::to_string(draw));
        Outcome drawn = Answer(brain, line, draw);
        // The draw counts from the last candidate backwards and wraps at n. With n = 3, draw 0
        // takes index 2, draw 2 takes index 0, and draw 4 leaves 1 and takes index 1.
        Outcome expected = Expand(line, candidates[n - 1 - draw % n].text);
        EXPECT_EQ(drawn.randCalls, 2);
        EXPECT_EQ(drawn.answer, expected.answer);
        EXPECT_EQ(drawn.quit, expected.quit);
        EXPECT_EQ(drawn.reports, expected.reports);
        EXPECT_EQ(drawn.commands, expected.commands);
    }
}

struct BrainCase {
    std::string path;
    std::string brain;
    std::vector<std::string> lines; // besides the generated ones
};

std::vector<BrainCase> AllBrains()
{
    std::vector<BrainCase> cases;
    const std::string root = VURL_SOURCE_DIR;
    for (const char* folder : { "/brains", "/tests/interpreter/brains", "/tests/app/brains", "/tests/tools/brains" }) {
        for (const std::string& path : FilesIn(root + folder))
            cases.push_back({ path, ReadFile(path), {} });
    }
    // A corpus entry is a brain, a NUL, then lines.
    for (const std::string& path : FilesIn(root + "/fuzz/corpus/brain_fuzzer")) {
        std::string input = ReadFile(path);
        std::size_t nul = input.find('\0');
        // Without a NUL, find gives npos and substr keeps the whole input as the brain. An entry
        // "n>> A", NUL, "hi\nbye" gives the brain "n>> A" and the lines "hi" and "bye".
        BrainCase entry { path, input.substr(0, nul), {} };
        if (nul != std::string::npos) {
            std::istringstream lines(input.substr(nul + 1));
            for (std::string line; std::getline(lines, line);)
                entry.lines.push_back(line);
        }
        cases.push_back(entry);
    }
    return cases;
}

TEST(BrainAnalysisAgreement, NamesTheBlockAndCandidatesRespondDrawsFrom)
{
    std::vector<BrainCase> brains = AllBrains();
    // Without this, a wrong source folder would leave the loop nothing to do and the test would
    // pass.
    ASSERT_GE(brains.size(), 10u) << "the sample, fixture and corpus brains were not found";
    // A fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 random(20261222);
    for (const BrainCase& entry : brains) {
        SCOPED_TRACE(entry.path);
        BrainAnalysis analysis(entry.brain);
        std::vector<std::string> lines = LinesFor(analysis, entry.brain, random);
        lines.insert(lines.end(), entry.lines.begin(), entry.lines.end());
        for (const std::string& line : lines) {
            SCOPED_TRACE("line \"" + line + "\"");
            ExpectAgreement(analysis, entry.brain, line);
            // Stops at the first line that disagrees; the traces then name one brain, line and
            // draw instead of burying them under repeats.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Brains of random shape, built from the markers and the traps around them.
TEST(BrainAnalysisAgreement, HoldsOnRandomBrains)
{
    // Pieces without a newline, such as "<<<" or "s>> ", join the piece after them and so put
    // markers inside lines: "s>> " followed by "p>> o\n" becomes "s>> p>> o".
    const char* const pieces[] = { "n>> A\n", "v>> 5\n", "s>> hi\n", "s>>hi\n", "S>> HI\n", "p>> o\n", "p?> you\n",
        "p>> \n", "e>>\n", "e?>\n", "r>> one\n", "r>> two r>> three\n", "r>>\n", "r>> <q> bye\n",
        "r>> <b> box\n", "r>> <sys> echo x\n", "r>> @@2 and @@1!\n", "<<<\n", "<<<", "text s>> in a line\n",
        "r>> \xc3\xa9t\xc3\xa9\n", "s>> \xc3\xa9\n", "\r\n", "p>> hi there\n", "s>> ", "p?> ",
        "s>> \xc2\xa0" "caf\xc3\xa9\xc2\xa0\n", "p?> \xe3\x80\x80名前\n", "r>> \xe3\x80\x80はい\xe2\x80\xa6\xe3\x80\x80\n",
        "s>> caf\xe9\n", "p>> \xd0\xb4\xc2\n", "r>> <q> \xc3\x80 bient\xc3\xb4t\n" };
    std::mt19937 random(42);
    // Chosen to meet the stimuli above, also in other case, with no-break spaces or with a broken
    // last character. The literal is split after \xa0 because the letters "caf" would otherwise be
    // read as more hex digits.
    const std::vector<std::string> lines = { "", "hi", "HI", "o", "you?", "hi there", "bye?", "x", "\xc3\xa9",
        "say hi", "r>> one", "A B C", "caf\xc3\xa9", "CAF\xc3\x89", "\xc2\xa0" "caf\xc3\xa9", "caf\xe9", "caf",
        "お名前は?", "\xd0\xb4\xc2", "\xd0\xb4" };
    for (int b = 0; b < 300; ++b) {
        std::string brain;
        // From 1 to 14 pieces, so many brains lack a name, a version or an else block, and the
        // reports for that are compared too.
        int count = 1 + static_cast<int>(random() % 14);
        for (int k = 0; k < count; ++k)
            brain += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        SCOPED_TRACE("brain \"" + brain + "\"");
        BrainAnalysis analysis(brain);
        for (const std::string& line : lines) {
            SCOPED_TRACE("line \"" + line + "\"");
            ExpectAgreement(analysis, brain, line);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

} // namespace
