/*
 * Checks how text is measured in terminal cells, cut to a number of them, wrapped and edited,
 * where bytes, characters and cells differ in number. The fixture switches the character locale to
 * C.UTF-8 for each of its tests and puts the former one back, while the last two tests switch to
 * the C locale and to Latin-1 themselves. Most cases are tables of text and expected result.
 * Wrapping is also compared with a slow model on generated texts, and the line editor is driven by
 * its keys, with its cursor counted in clusters.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <langinfo.h>
#include <string>
#include <vector>

#include "kit/terminal/CellText.h"
#include "kit/terminal/LineEditor.h"

namespace {

using kit::CellsOf;
using kit::FitCells;

// Widths come from the locale, as on a person's terminal; these run under C.UTF-8.
class CellTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string at once, since a later setlocale may overwrite what the pointer
        // refers to. It is saved before the skip below because TearDown runs for a skipped test
        // too.
        saved_ = std::setlocale(LC_CTYPE, nullptr);
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
    }
    void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

private:
    std::string saved_;
};

const std::string kAcute = "\xcc\x81"; // U+0301, a combining mark
const std::string kReplacement = "\xef\xbf\xbd";
const std::string kWomanTechnologist = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb"; // 👩‍💻

TEST_F(CellTextTest, MeasuresWhatTheTerminalShows)
{
    // Every byte that cannot be decoded counts as one cell: the two bytes of a sequence cut short
    // after "a" give 3, and the three of a surrogate give 3. A tab or an escape counts as one cell
    // as well.
    struct Row {
        const char* name;
        std::string text;
        int cells;
    };
    const std::vector<Row> rows = {
        { "ascii", "abc", 3 },
        { "precomposed accent", "caf\xc3\xa9", 4 },
        { "combining accent", "cafe" + kAcute, 4 },
        { "wide", "\xe6\x97\xa5\xe6\x9c\xac", 4 }, // 日本
        { "emoji", "\xf0\x9f\x99\x82", 2 },
        { "stray byte", "a\xff!", 3 },
        { "sequence cut short", "a\xe6\x97", 3 },
        { "overlong slash", "\xc0\xaf", 2 },
        { "surrogate", "\xed\xa0\x80", 3 },
        { "tab and escape", "a\tb\x1b", 4 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CellsOf(row.text), row.cells);
    }
}

TEST_F(CellTextTest, FitsExactlyTheCellsGiven)
{
    // The window on the text starts after `skip` cells and is `cells` wide. For 日本語 with 1 and 4
    // it covers cells 1 to 4: half of 日, all of 本 and half of 語, and each half becomes a blank.
    struct Row {
        const char* name;
        std::string text;
        int skip, cells;
        std::string shown;
    };
    const std::string nihongo = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"; // 日本語, six cells
    const std::vector<Row> rows = {
        { "all of it", nihongo, 0, 6, nihongo },
        { "wide character cut at the end", nihongo, 0, 5, "\xe6\x97\xa5\xe6\x9c\xac " },
        { "wide characters cut at both ends", nihongo, 1, 4, " \xe6\x9c\xac " },
        { "mark goes with its skipped character", "e" + kAcute + "x", 1, 2, "x" },
        { "mark stays with its character", "xe" + kAcute, 1, 1, "e" + kAcute },
        { "malformed bytes replaced", "ab\xff!", 0, 10, "ab" + kReplacement + "!" },
        { "escape sequence cannot reach the terminal", "\x1b[2J", 0, 10, kReplacement + "[2J" },
        { "tab as a space", "a\tb", 0, 3, "a b" },
        { "plain text cut at both ends", "abcdef", 1, 3, "bcd" },
        { "plain text skipped to its end", "abc", 3, 2, "" },
        { "plain text, then a mark on its last letter", "abc" + kAcute, 2, 1, "c" + kAcute },
        { "delete is no printable character", "~\x7f", 0, 10, "~" + kReplacement },
        { "skipped past the end", "abc", 5, 2, "" },
        { "no cells", "abc", 0, 0, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string shown = FitCells(row.text, row.skip, row.cells);
        EXPECT_EQ(shown, row.shown);
        // The result fills the window unless the text ends first. "abcdef" skipping 1 has 5 cells
        // left, so 3 are shown; "abc" skipping 5 has none left, and the lower bound of 0 keeps the
        // width from going negative.
        EXPECT_EQ(CellsOf(shown), std::min(row.cells, std::max(0, CellsOf(row.text) - row.skip)));
    }
}

TEST_F(CellTextTest, WrapsWideTextWithinTheWidth)
{
    const std::string text = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87"; // 日本語の文
    for (int width : { 1, 2, 3, 5 }) {
        SCOPED_TRACE(width);
        std::string joined;
        for (const std::string& line : kit::Wrap(text, width)) {
            // A wide character in a one-cell box is the one line allowed to overflow.
            EXPECT_LE(CellsOf(line), std::max(width, 2));
            EXPECT_FALSE(line.empty());
            joined += line;
        }
        // The text has no blank that a break could swallow, so the lines put together must give
        // back every byte.
        EXPECT_EQ(joined, text);
    }
}

// The plain way to wrap, which measures the whole rest of the text for every line: what
// Wrap must give, much faster on a long text.
std::vector<std::string> WrapByModel(const std::string& text, int width)
{
    std::vector<std::string> lines;
    // A width of zero or less wraps as one cell.
    const int cells = std::max(1, width);
    std::size_t start = 0;
    // Includes the position just past the last byte, so an empty text still gives one empty line.
    // When no newline is left, end is the size and the next start lies beyond it, which ends the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        do {
            if (CellsOf(paragraph) <= cells) {
                lines.push_back(paragraph);
                break;
            }
            // Looks one cell further than the line is wide, since a blank there may end the line
            // without being shown. "abc de" at width 3 searches "abc ", finds the blank at 3 and
            // gives "abc" and "de".
            std::size_t cut = paragraph.substr(0, kit::BytesWithin(paragraph, cells + 1)).rfind(' ');
            std::size_t skip = 1;
            // With no blank, or only one at the very start, which would make an empty line, the
            // word is cut at the width. Nothing is then skipped, as no blank was used up.
            if (cut == std::string::npos || cut == 0) {
                cut = kit::BytesWithin(paragraph, cells);
                skip = 0;
                // Not even the first cluster fits, as with a wide character at width 1. Taking it
                // whole lets the line overflow but keeps the loop moving.
                if (cut == 0)
                    cut = kit::ClusterAt(paragraph, 0).bytes;
            }
            lines.push_back(paragraph.substr(0, cut));
            // Removes the line and the one blank it broke at; further blanks begin the next line.
            // If that empties the paragraph, the loop ends without adding an empty line.
            paragraph.erase(0, cut + skip);
        } while (!paragraph.empty());
        start = end + 1;
    }
    // Empty lines at the end are dropped but one line always stays: "a\n\n" gives just "a", and an
    // empty text one empty line.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

TEST_F(CellTextTest, WrapsLongTextsAsTheirLinesDemand)
{
    // Pieces that make lines break in every way: at blanks, inside long words, around wide
    // and zero-width characters (a run of accents longer than a line's bytes too), and at
    // malformed bytes, which a cut must never split from what follows.
    const std::vector<std::string> pieces = { "a", "bcdefghij", " ", "  ", "\xc3\xa9", "\xe6\x97\xa5",
        kAcute, "e" + [] {
            // 40 accents are 80 bytes that take no cell of their own.
            std::string marks;
            for (int k = 0; k < 40; ++k)
                marks += kAcute;
            return marks;
        }(),
        "\xff", "\xe6\x97", "\x80", "\n" };
    // The seed is fixed, so each run makes the same texts, and the round named in a failure can be
    // repeated. The unsigned arithmetic may wrap, which is well defined.
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int count = 1 + int(next() % 400);
        // Neighbouring pieces can combine: E6 97 followed by 80 is one whole wide character,
        // though each piece alone is malformed.
        for (int k = 0; k < count; ++k)
            text += pieces[next() % pieces.size()];
        const int width = 1 + int(next() % 12);
        SCOPED_TRACE("round " + std::to_string(round) + ", width " + std::to_string(width));
        ASSERT_EQ(kit::Wrap(text, width), WrapByModel(text, width));
    }
}

TEST_F(CellTextTest, EditorKeepsTheCursorInViewOverWideText)
{
    kit::LineEditor editor;
    editor.SetText(
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe7\xab\xa0"); // 日本語の文章
    // Six wide characters and a cell for the cursor need 13 cells. With 9 to show, the first two
    // characters, 4 cells, scroll off, and the cursor stands after the remaining 8.
    kit::LineEditor::Visible shown = editor.Show(9);
    // 語の文章 and, after it, the cursor's cell.
    EXPECT_EQ(shown.text, "\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe7\xab\xa0");
    EXPECT_EQ(shown.cursorCell, 8);
    editor.Home();
    shown = editor.Show(9);
    EXPECT_EQ(shown.text, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae "); // 日本語の and half of 文
    EXPECT_EQ(shown.cursorCell, 0);
    editor.Right();
    editor.Right();
    EXPECT_EQ(editor.Show(9).cursorCell, 4);
}

TEST_F(CellTextTest, EditorStepsOverClusters)
{
    kit::LineEditor editor;
    editor.SetText("e" + kAcute + "x");
    // The cursor counts clusters: the letter with its accent is one and the x another, so it
    // starts at 2, and one step left gives 1.
    editor.Left();
    EXPECT_EQ(editor.Cursor(), 1u);
    editor.Left();
    EXPECT_EQ(editor.Cursor(), 0u);
    editor.Right();
    EXPECT_EQ(editor.Cursor(), 1u);
    EXPECT_TRUE(editor.Backspace());
    EXPECT_EQ(editor.Text(), "x");
    editor.SetText("e" + kAcute + "x");
    editor.Home();
    EXPECT_TRUE(editor.Delete());
    EXPECT_EQ(editor.Text(), "x");
    // A joined emoji is one step and one deletion.
    editor.SetText("a" + kWomanTechnologist + "b");
    editor.Left();
    editor.Left();
    EXPECT_EQ(editor.Cursor(), 1u);
    EXPECT_EQ(editor.Show(10).cursorCell, 1);
    EXPECT_TRUE(editor.Delete());
    EXPECT_EQ(editor.Text(), "ab");
}

TEST_F(CellTextTest, EditorKeepsTheBytesTypedAndItsCursorOnClusters)
{
    // Bytes typed apart that make one character together are that character, as the brain
    // gets them; marks that led the text sit on the letter inserted before them.
    kit::LineEditor editor;
    editor.SetText("a\xe6");
    // Before this there are two clusters, the letter and a lone byte. The two new bytes complete
    // 日, so there are still two, and a cursor merely moved on by what was inserted would point
    // past the end.
    editor.Insert("\x97\xa5");
    EXPECT_EQ(editor.Text(), "a\xe6\x97\xa5");
    EXPECT_EQ(editor.Cursor(), editor.ClusterCount());
    editor.SetText("a\xff");
    EXPECT_EQ(editor.Text(), "a\xff") << "an undecodable byte is kept for the brain";
    editor.SetText(kAcute + kAcute);
    editor.Home();
    editor.Insert("e");
    EXPECT_EQ(editor.Cursor(), 1u) << "after the letter and the marks that now sit on it";
}

TEST_F(CellTextTest, MeasuresClustersAsOne)
{
    struct Row {
        const char* name;
        std::string text;
        int cells;
        bool uncertain;
    };
    const std::vector<Row> rows = {
        { "letter and accent", "e" + kAcute, 1, false },
        { "woman technologist", kWomanTechnologist, 2, true },
        { "family", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", 2, true },
        { "thumbs up with a skin tone", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", 2, true },
        { "heart with a variation selector", "\xe2\x9d\xa4\xef\xb8\x8f", 1, true },
        { "flag", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", 2, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const kit::TextCluster cluster = kit::ClusterAt(row.text, 0);
        EXPECT_EQ(cluster.bytes, row.text.size());
        EXPECT_EQ(cluster.cells, row.cells);
        EXPECT_EQ(cluster.uncertain, row.uncertain);
        EXPECT_GE(cluster.widest, cluster.cells);
        // The x keeps the two copies apart, so each must measure as it does alone: for the woman
        // technologist 2 + 1 + 2 = 5.
        EXPECT_EQ(CellsOf(row.text + "x" + row.text), 2 * row.cells + 1);
        EXPECT_EQ(FitCells(row.text + "x", 0, row.cells + 1), row.text + "x");
    }
}

TEST(CellTextPlainLocaleTest, ShowsOnlyAsciiUnderTheCLocale)
{
    // There is no fixture here to restore the locale, so the test keeps a copy of its name and
    // puts it back itself.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    // Each byte the locale cannot decode is one replacement, as the bytes reach the brain.
    EXPECT_EQ(CellsOf("\xe6\x97\xa5!"), 4);
    // The two bytes of é and the control byte give three question marks, the replacement in a
    // locale that has no U+FFFD.
    EXPECT_EQ(FitCells("caf\xc3\xa9\x01", 0, 10), "caf???");
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(CellTextPlainLocaleTest, ShowsLatin1UnderALatin1Locale)
{
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    bool found = false;
    // A name without a character set, such as fr_FR, may stand for another encoding, so the
    // locale's codeset is checked as well.
    for (const char* name : { "fr_FR.ISO-8859-1", "en_US.ISO-8859-1", "de_DE.ISO-8859-1", "fr_FR", "en_US" })
        if (std::setlocale(LC_CTYPE, name) != nullptr && std::string(nl_langinfo(CODESET)) == "ISO-8859-1") {
            found = true;
            break;
        }
    if (!found) {
        // A locale tried above may have been set and then turned down for its codeset, so the
        // former one is restored before skipping too.
        std::setlocale(LC_CTYPE, saved.c_str());
        GTEST_SKIP() << "no Latin-1 locale";
    }
    EXPECT_EQ(CellsOf("caf\xe9"), 4);
    // Here E9 is a whole character and passes unchanged; only the control byte is replaced.
    EXPECT_EQ(FitCells("caf\xe9\x01", 0, 10), "caf\xe9?");
    std::setlocale(LC_CTYPE, saved.c_str());
}

} // namespace
