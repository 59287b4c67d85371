/*
 * Checks how the interpreter turns a chosen response into the text to show: word references are
 * filled in from the user's input, and a leading marker quits, opens a box or runs a command. A
 * parameterized table feeds AnalyzeOutput directly and compares its answer, the quit flag, the
 * reports and the commands recorded by the test doubles. Separate tests cover pointer identity,
 * the sticky flag and long results. The last two load a script and go through Respond, so matching
 * and expansion are exercised together.
 */
#include "library/ZString.h"
#include "tests/interpreter/EngineDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies the text with its terminator into a new[] buffer. AnalyzeOutput may hand this very
// pointer back, so the tests release only the answer, never the response as well.
char* Heap(const std::string& text)
{
    char* s = new char[text.size() + 1];
    std::memcpy(s, text.c_str(), text.size() + 1);
    return s;
}

struct ExpandRow {
    // Also becomes the test's name suffix, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    std::string input;
    std::string response;
    std::string expected;
    bool quit;
    std::vector<std::string> boxes;    // texts shown through the reporter
    std::vector<std::string> commands; // texts run by the shell
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ExpandRow's namespace;
// without it a failure would dump the row's raw bytes.
void PrintTo(const ExpandRow& row, std::ostream* out)
{
    *out << row.name;
}

class AnalyzeOutputTest : public ::testing::TestWithParam<ExpandRow> {
protected:
    // Fresh for each row, since GoogleTest builds a new fixture per test; commands cannot leak
    // from one row to the next.
    ScriptedPlatform platform;
};

TEST_P(AnalyzeOutputTest, ExpandsDirectives)
{
    const ExpandRow& row = GetParam();
    std::vector<Report> reports;
    VurlInterpreter interpreter(new RecordingBlooper(reports), platform);
    bool quit = false;
    char* answer = interpreter.AnalyzeOutput(row.input.c_str(), Heap(row.response), quit);
    EXPECT_EQ(std::string(answer), row.expected);
    EXPECT_EQ(quit, row.quit);
    std::vector<Report> boxes;
    for (const std::string& text : row.boxes)
        boxes.push_back({ 1, text, "" });
    // Compared even when the row lists no boxes, so an unexpected report fails the test.
    EXPECT_EQ(reports, boxes);
    EXPECT_EQ(platform.commands, row.commands);
    z_del(answer);
}

// A rebuilt response puts one space before each item: "@@2] ok" with the input "only" gives an
// empty item, then "ok", hence two leading spaces. That leading space also keeps "<sys> echo @@1"
// from being run: it comes back as text.
INSTANTIATE_TEST_SUITE_P(Responses, AnalyzeOutputTest,
    ::testing::Values(
        ExpandRow { "PlainTextUnchanged", "hi", "Just text.", "Just text.", false, {}, {} },
        ExpandRow { "WordReplacesTheWholeItem", "one two three", "You said @@2!", " You said two", false, {}, {} },
        ExpandRow { "FirstNumberServesEveryItem", "alpha beta gamma", "@@1 and @@3", " alpha and alpha", false, {}, {} },
        ExpandRow { "WordsCountedNotSpaces", "   first   second", "@@1 then", " first then", false, {}, {} },
        ExpandRow { "InnerAtSignsOnlyRebuild", "a b", "x@@1   y  z", " x@@1 y z", false, {}, {} },
        ExpandRow { "NoSuchWordGivesEmpty", "only", "@@2] ok", "  ok", false, {}, {} },
        ExpandRow { "NoDigitGivesEmpty", "word", "@@x end", "  end", false, {}, {} },
        ExpandRow { "AtSignsEndTheResponse", "word", "end @@", " end ", false, {}, {} },
        ExpandRow { "TabIsPartOfAWord", "a\tb c", "@@1", " a\tb", false, {}, {} },
        ExpandRow { "UserWordCopiedUnchanged", "<sys>rm @@1", "@@1 @@2", " <sys>rm <sys>rm", false, {}, {} },
        ExpandRow { "QuitAlone", "bye", "<q>", "", true, {}, {} },
        ExpandRow { "QuitWithFarewell", "bye", "<q>   See you.  ", "See you.", true, {}, {} },
        ExpandRow { "QuitKeepsLaterMarkers", "bye", "<q><b> boxed?", "<b> boxed?", true, {}, {} },
        ExpandRow { "QuitAfterFirstWordIsText", "bye", "Well <q> then", "Well <q> then", false, {}, {} },
        ExpandRow { "BoxShowsTrimmedText", "hi", "<b>  A note. ", "", false, { "A note." }, {} },
        ExpandRow { "SystemRunsTrimmedCommand", "hi", "<sys>  echo hello  ", "", false, {}, { "echo hello" } },
        ExpandRow { "QuitTrimsUnicodeSpacesAndKeepsAccents", "bye", "<q>\xc2\xa0\xc3\x80 bient\xc3\xb4t\xe2\x80\xa6\xe3\x80\x80",
            "\xc3\x80 bient\xc3\xb4t\xe2\x80\xa6", true, {}, {} },
        ExpandRow { "BoxKeepsAWholeScript", "hi", "<b>\xe3\x80\x80\xe3\x81\xaf\xe3\x81\x84", "", false, { "\xe3\x81\xaf\xe3\x81\x84" }, {} },
        ExpandRow { "SystemKeepsALatin1Byte", "hi", "<sys> echo caf\xe9", "", false, {}, { "echo caf\xe9" } },
        ExpandRow { "WordsInOtherScriptsEchoed", "je m'appelle Zoé", "Enchantée, @@3", " Enchantée, Zoé", false, {}, {} },
        ExpandRow { "SubstitutionDisarmsSystem", "hi", "<sys> echo @@1", " <sys> echo hi", false, {}, {} },
        ExpandRow { "SubstitutionDisarmsQuit", "hi", "<q> @@1", " <q> hi", false, {}, {} },
        ExpandRow { "EmptyResponse", "hi", "", "", false, {}, {} }),
    [](const ::testing::TestParamInfo<ExpandRow>& info) { return std::string(info.param.name); });

TEST(AnalyzeOutput, PlainResponseIsReturnedAsTheSameString)
{
    VurlInterpreter interpreter(nullptr);
    bool quit = true;
    char* response = Heap("No directives here.");
    char* answer = interpreter.AnalyzeOutput("hi", response, quit);
    // Compares addresses, not text: a response without directives must come back uncopied.
    EXPECT_EQ(answer, response);
    EXPECT_TRUE(quit) << "a set flag stays set";
    z_del(answer);

    // Another address comparison; the shared empty string is not passed to z_del here.
    EXPECT_EQ(interpreter.AnalyzeOutput("hi", z_empty(), quit), z_empty());
}

TEST(AnalyzeOutput, SetFlagStaysSetWhateverTheResponse)
{
    VurlInterpreter interpreter(nullptr);
    for (const char* response : { "<b> box", "@@1", "<q>", "plain" }) {
        SCOPED_TRACE(response);
        bool quit = true;
        z_del(interpreter.AnalyzeOutput("w", Heap(response), quit));
        EXPECT_TRUE(quit);
    }
}

// An 11-character response grows to 3 * (1 + 400) = 1203 characters.
TEST(AnalyzeOutput, RebuiltTextGrowsPastTheCustomaryBuffer)
{
    VurlInterpreter interpreter(nullptr);
    std::string word(400, 'w');
    bool quit = false;
    char* answer = interpreter.AnalyzeOutput(word.c_str(), Heap("@@1 @@1 @@1"), quit);
    EXPECT_EQ(std::string(answer), " " + word + " " + word + " " + word);
    z_del(answer);
}

TEST(Respond, CommandOfTheChosenResponseRunsOnce)
{
    ScriptedPlatform platform;
    std::vector<Report> reports;
    VurlInterpreter interpreter(new RecordingBlooper(reports), platform);
    // The spaces around the command and the carriage return must all be gone from what the shell
    // receives.
    interpreter.Load("n>> Q\nv>> 5\ns>> run it\nr>>   <sys>  ls -l /tmp \r\n<<<\n");
    bool quit = false;
    char* answer = interpreter.Respond("Run it", quit);
    EXPECT_EQ(answer, z_empty());
    EXPECT_EQ(platform.commands, std::vector<std::string>({ "ls -l /tmp" }));
    EXPECT_FALSE(quit);
    EXPECT_TRUE(reports.empty());
}

TEST(Respond, QuitAndEchoReachTheCaller)
{
    ScriptedPlatform platform;
    VurlInterpreter interpreter(nullptr, platform);
    interpreter.Load("s>> bye\nr>> <q> Farewell.\n<<<\np>> call me\nr>> Hello, @@3.\n<<<\n");
    bool quit = false;
    char* answer = interpreter.Respond("BYE", quit);
    EXPECT_STREQ(answer, "Farewell.");
    EXPECT_TRUE(quit);
    z_del(answer);

    // Must be cleared by hand, because the interpreter leaves a set flag set.
    quit = false;
    answer = interpreter.Respond("  Call me   Ishmael", quit);
    // Word 3 is "Ishmael" despite the uneven spacing; the full stop vanishes because the whole
    // item "@@3." is replaced.
    EXPECT_STREQ(answer, " Hello, Ishmael");
    EXPECT_FALSE(quit);
    z_del(answer);
}

} // namespace
