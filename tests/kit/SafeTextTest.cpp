// What SafeText lets through to a terminal, a pipe, and a one-line report.

#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kit/support/SafeText.h"

namespace {

// Runs a table of texts through kit::SafeText and compares the whole result. Each Row describes
// the sink, the treatment of line breaks and the text expected, and the test body builds a
// TextSink from it. On a terminal, control characters other than tab and malformed bytes are
// replaced, with U+FFFD or with ? where the sink is not UTF-8. A pipe gets its bytes as they are,
// except that Replace takes line breaks out there too.
constexpr const char* R = "\xEF\xBF\xBD"; // U+FFFD
constexpr kit::LineBreaks Keep = kit::LineBreaks::Keep;
constexpr kit::LineBreaks Replace = kit::LineBreaks::Replace;

struct Row {
    const char* name;
    std::string text;
    bool terminal;
    bool utf8;
    kit::LineBreaks breaks;
    std::string shown;
};

// gtest finds this overload through the argument's type and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class SafeTextTest : public ::testing::TestWithParam<Row> { };

TEST_P(SafeTextTest, ShowsWhatTheSinkCanTake)
{
    const Row& row = GetParam();
    kit::TextSink sink;
    sink.terminal = row.terminal;
    sink.utf8 = row.utf8;
    EXPECT_EQ(kit::SafeText(row.text, sink, row.breaks), row.shown);
}

const std::string kWide = "\xE6\x97\xA5\xF0\x9F\x98\x80"; // 日 and an emoji, 3 and 4 bytes

// Each byte of a malformed sequence is replaced on its own: two marks for the overlong slash, four
// for the value beyond U+10FFFF. Literals are split, as in "\x9B" "1m", because the hex escape
// would otherwise take in the next digit. The NUL row passes its length, since the string would
// end at the NUL without it.
INSTANTIATE_TEST_SUITE_P(Rows, SafeTextTest,
    ::testing::Values(Row { "plain text stays", "Hello, you.\tTab", true, true, Keep, "Hello, you.\tTab" },
        Row { "well-formed wide characters stay", kWide, true, true, Keep, kWide },
        Row { "escape and bell", "a\x1b[2J\x07z", true, true, Keep, std::string("a") + R + "[2J" + R + "z" },
        Row { "NUL and DEL", std::string("a\0b\x7F", 4), true, true, Keep, std::string("a") + R + "b" + R },
        Row { "C1 CSI as UTF-8", "a\xC2\x9B" "1m", true, true, Keep, std::string("a") + R + "1m" },
        Row { "stray continuation byte", "a\x80z", true, true, Keep, std::string("a") + R + "z" },
        Row { "overlong slash", "\xC0\xAF", true, true, Keep, std::string(R) + R },
        Row { "overlong three-byte form", "\xE0\x80\xAF", true, true, Keep, std::string(R) + R + R },
        Row { "surrogate", "\xED\xA0\x80", true, true, Keep, std::string(R) + R + R },
        Row { "beyond U+10FFFF", "\xF4\x90\x80\x80", true, true, Keep, std::string(R) + R + R + R },
        Row { "sequence cut by the end", "ok\xE6\x97", true, true, Keep, std::string("ok") + R + R },
        Row { "sequence cut by ASCII", "\xE6" "a", true, true, Keep, std::string(R) + "a" },
        Row { "line feed in answer text on a terminal", "a\nb", true, true, Keep, std::string("a") + R + "b" },
        Row { "non-UTF-8 locale: one ? per character", "a" + kWide + "\x1b\xFF", true, false, Keep, "a????" },
        Row { "pipe keeps every byte", "a\x1b]52;c;aGk=\x07\xFF\nz", false, true, Keep, "a\x1b]52;c;aGk=\x07\xFF\nz" },
        Row { "pipe, one line: line breaks replaced, the rest kept", "a\n--- b\r\x1b", false, true, Replace,
            std::string("a") + R + "--- b" + R + "\x1b" },
        Row { "pipe, one line, non-UTF-8 locale", "a\nb", false, false, Replace, "a?b" },
        Row { "empty", "", true, true, Replace, "" }),
    [](const ::testing::TestParamInfo<Row>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "C1 CSI as UTF-8" becomes
        // C1_CSI_as_UTF_8. The cast matters because isalnum is undefined for negative values.
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
