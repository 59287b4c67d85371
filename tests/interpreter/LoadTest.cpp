/*
 * Checks what loading a brain stores and what it reports. Table rows go through both forms of
 * Load, as a C string and as a filled buffer, and must give the same text, name, version and
 * reports. The single tests cover a second load, embedded NULs, a large text, buffer ownership and
 * the reporter's end. Strings from GetName and GetVersion belong to the caller, who releases them
 * with z_del.
 */
#include "library/ZString.h"
#include "tests/interpreter/EngineDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Form 1 carries an empty detail, as the recorder logs a Show with one argument; equality compares
// the form too.
const Report kNoName { 1, "Name marker not found: n>>", "" };
const Report kNoVersion { 1, "Version marker not found: v>>", "" };
// The detail is the version exactly as read, so a trailing blank or carriage return shows up in
// the expected report.
Report Unsupported(const std::string& version)
{
    return { 2, "Brain scripting language version not supported: ", version };
}

struct LoadRow {
    const char* name;
    std::string text;
    std::string expectedName;
    std::string expectedVersion;
    std::vector<Report> expectedReports;
};

// GoogleTest finds this by argument type and prints a failing row by its name instead of its
// bytes.
void PrintTo(const LoadRow& row, std::ostream* out)
{
    *out << row.name;
}

class LoadTest : public ::testing::TestWithParam<LoadRow> { };

// A C string, copied; a buffer filled as a file's reader fills it, kept.
enum class LoadForm { Copied, Kept };

void LoadAs(LoadForm form, VurlInterpreter& interpreter, const std::string& text)
{
    if (form == LoadForm::Copied) {
        interpreter.Load(text.c_str());
        return;
    }
    // std::string::copy writes no terminator, so SetSize alone tells how many bytes are text. The
    // extra byte of capacity also keeps the request above zero for the empty row.
    VurlInterpreter::TextBuffer buffer(text.size() + 1);
    text.copy(buffer.Data(), text.size());
    buffer.SetSize(text.size());
    interpreter.Load(std::move(buffer));
}

TEST_P(LoadTest, ReadsNameAndVersionAndReportsInOrder)
{
    const LoadRow& row = GetParam();
    for (const LoadForm form : { LoadForm::Copied, LoadForm::Kept }) {
        SCOPED_TRACE(form == LoadForm::Copied ? "copied" : "kept");
        std::vector<Report> reports;
        // A fresh log and interpreter for each form keep one form's reports out of the other's.
        // The log is declared first, so it is destroyed after the reporter that refers to it.
        ProbedInterpreter interpreter(new RecordingBlooper(reports));
        LoadAs(form, interpreter, row.text);

        // The line feed is added even when the text already ends in one: "v>> 5\n" is stored as
        // "v>> 5\n\n".
        EXPECT_EQ(std::string(interpreter.BrainText()), row.text + "\n");
        char* name = interpreter.GetName();
        char* version = interpreter.GetVersion();
        // EXPECT rather than ASSERT, so that a mismatch still reaches the z_del calls below.
        EXPECT_EQ(std::string(name), row.expectedName);
        EXPECT_EQ(std::string(version), row.expectedVersion);
        z_del(name);
        z_del(version);
        EXPECT_EQ(reports, row.expectedReports);
    }
}

// A value starts after the marker and one separator character, whatever that is: "n>>  Old" keeps
// its second blank, and "v>>5" spends the 5 as separator and leaves an empty version. A line feed
// right after the marker gives an empty value, not the next line. A missing version brings two
// reports, the marker's and then the unsupported empty version. Row names become test names, so
// they must be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(Brains, LoadTest,
    ::testing::Values(
        LoadRow { "WellFormed", "n>> Quill\nv>> 5.1\ns>> hi\nr>> Hello.\n<<<\n", "Quill", "5.1", {} },
        LoadRow { "VersionFive", "v>> 5\nn>> Quill", "Quill", "5", {} },
        LoadRow { "EmptyFile", "", "", "", { kNoName, kNoVersion, Unsupported("") } },
        LoadRow { "NoName", "v>> 5\n", "", "5", { kNoName } },
        LoadRow { "NoVersion", "n>> Quill\n", "Quill", "", { kNoVersion, Unsupported("") } },
        LoadRow { "NameMarkerAndBlankOnly", "n>> \nv>> 5\n", "", "5", {} },
        LoadRow { "NameFromMarkerInsideAnEarlierLine", "say n>> Inner\nn>> Outer\nv>> 5\n", "Inner", "5", {} },
        LoadRow { "NameKeepsItsCarriageReturn", "n>> Quill\r\nv>> 5\n", "Quill\r", "5", {} },
        LoadRow { "NameKeepsInnerAndTrailingBlanks", "n>>  Old  Quill \nv>> 5\n", " Old  Quill ", "5", {} },
        LoadRow { "VersionTrailingBlank", "n>> Q\nv>> 5.1 \n", "Q", "5.1 ", { Unsupported("5.1 ") } },
        LoadRow { "VersionCarriageReturn", "n>> Q\r\nv>> 5\r\n", "Q\r", "5\r", { Unsupported("5\r") } },
        LoadRow { "VersionFivePointZero", "n>> Q\nv>> 5.0\n", "Q", "5.0", { Unsupported("5.0") } },
        LoadRow { "VersionDigitAsSeparator", "n>> Q\nv>>5\n", "Q", "", { Unsupported("") } },
        LoadRow { "MarkersEndTheirLines", "n>>\nv>>\n", "", "", { Unsupported("") } },
        LoadRow { "VersionMarkerEndsTheText", "n>> Q\nv>>", "Q", "", { Unsupported("") } },
        LoadRow { "BytesAbove127", "n>> J\xc3\xbcniper\nv>> 5\n", "J\xc3\xbcniper", "5", {} }),
    [](const ::testing::TestParamInfo<LoadRow>& info) { return std::string(info.param.name); });

TEST(Load, MarkerEndingItsLineStoresTheSharedEmptyString)
{
    ProbedInterpreter interpreter(nullptr);
    interpreter.Load("n>>\nv>>");
    // EXPECT_EQ on char pointers compares addresses, so this asks for the shared string itself and
    // not just for empty text.
    EXPECT_EQ(interpreter.Name(), z_empty());
    EXPECT_EQ(interpreter.Version(), z_empty());
}

TEST(Load, BeforeAnyLoadNameAndVersionAreNewEmptyStrings)
{
    ProbedInterpreter interpreter(nullptr);
    EXPECT_STREQ(interpreter.BrainText(), "");
    char* name = interpreter.GetName();
    char* version = interpreter.GetVersion();
    // Here the address must differ from the shared string's, since the caller is going to delete
    // what it got.
    EXPECT_NE(name, z_empty());
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(version, "");
    z_del(name);
    z_del(version);
}

TEST(Load, SecondBrainReplacesTheFirst)
{
    std::vector<Report> reports;
    ProbedInterpreter interpreter(new RecordingBlooper(reports));
    interpreter.Load("n>> First\nv>> 5\n");
    interpreter.Load("n>> Second\nv>> 5.1\n");
    char* name = interpreter.GetName();
    EXPECT_STREQ(name, "Second");
    z_del(name);
    EXPECT_STREQ(interpreter.BrainText(), "n>> Second\nv>> 5.1\n\n");
    // One log spans both loads, so neither 5 nor 5.1 may have caused a report.
    EXPECT_TRUE(reports.empty());
}

TEST(Load, KeepsABrainOfSeveralMegabytesWhole)
{
    std::string text = "n>> Big\nv>> 5\n";
    // Whole blocks are added until the size reaches 4 MiB, so the text ends on a complete line.
    while (text.size() < 4 * 1024 * 1024)
        text += "p>> filler line for a very large brain\nr>> Fine.\n<<<\n";
    ProbedInterpreter interpreter(nullptr);
    interpreter.Load(text.c_str());
    EXPECT_EQ(std::string(interpreter.BrainText()), text + "\n");
}

TEST(Load, TheTextEndsAtItsFirstNul)
{
    // The array goes on past the NUL, but a C string ends there; the second line feed expected
    // below is the one Load adds.
    const char text[] = "n>> Half\nv>> 5\n\0n>> Hidden\n";
    ProbedInterpreter interpreter(nullptr);
    interpreter.Load(text);
    EXPECT_STREQ(interpreter.BrainText(), "n>> Half\nv>> 5\n\n");
}

// The buffer a reader filled becomes the brain itself, cut at its first NUL like a C string.
TEST(Load, KeepsTheBufferItIsGiven)
{
    // The length is given because the constructor would otherwise stop at the NUL: 15 characters
    // before it, the NUL, and 11 after make 27.
    const std::string text("n>> Kept\nv>> 5\n\0n>> Hidden\n", 27);
    VurlInterpreter::TextBuffer buffer(text.size());
    text.copy(buffer.Data(), text.size());
    buffer.SetSize(text.size());
    // Taken before the move gives the buffer away; finding the same address afterwards shows that
    // the text was not copied.
    const char* filled = buffer.Data();
    ProbedInterpreter interpreter(nullptr);
    interpreter.Load(std::move(buffer));
    EXPECT_EQ(interpreter.BrainText(), filled);
    EXPECT_STREQ(interpreter.BrainText(), "n>> Kept\nv>> 5\n\n");
    char* name = interpreter.GetName();
    EXPECT_STREQ(name, "Kept");
    z_del(name);

    // A buffer with nothing in it is the empty brain.
    std::vector<Report> reports;
    ProbedInterpreter empty(new RecordingBlooper(reports));
    empty.Load(VurlInterpreter::TextBuffer());
    EXPECT_STREQ(empty.BrainText(), "\n");
    EXPECT_EQ(reports, (std::vector<Report> { kNoName, kNoVersion, Unsupported("") }));
}

TEST(Interpreter, DestroyingItDestroysItsReporter)
{
    std::vector<Report> reports;
    // Declared outside the inner block, so the flag outlives the reporter that sets it and can be
    // read once the interpreter is gone.
    bool destroyed = false;
    {
        VurlInterpreter interpreter(new RecordingBlooper(reports, &destroyed));
        interpreter.Load("n>> Q\nv>> 5\n");
    }
    EXPECT_TRUE(destroyed);
}

} // namespace
