/*
 * Drives kit::LineEditor through its public methods: the editing keys, sideways scrolling and the
 * recall of earlier lines. The key tests form a table in which each row gives a starting text and
 * the calls to replay on a fresh editor, and one loop compares the resulting text and cursor.
 * Cursor positions count whole characters, not bytes, and that splitting follows the process-wide
 * character locale. The fixture therefore switches to a UTF-8 locale before each test and puts the
 * former one back afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "kit/terminal/LineEditor.h"

namespace {

using kit::LineEditor;

// Text is split as a person's UTF-8 terminal splits it.
class LineEditorTest : public testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown still runs; that is harmless
    // because a failed setlocale leaves the locale as it was and saved_ is already filled.
    void SetUp() override
    {
        // The returned pointer belongs to the C library and a later setlocale may overwrite what
        // it points to, so the name is copied before the switch below.
        saved_ = std::setlocale(LC_CTYPE, nullptr);
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
    }
    void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

private:
    std::string saved_;
};

struct EditRow {
    const char* name;
    std::string start;
    // Replays the keys. It may hold expectations of its own, since whether a key did something
    // shows only in its return value.
    std::function<void(LineEditor&)> keys;
    std::string text;
    // Counted in characters: "é-té" with the cursor after the dash is 2, although three bytes
    // precede it.
    std::size_t cursor;
};

const std::vector<EditRow>& EditRows()
{
    // Built once and handed out by reference. SetText leaves the cursor after the last character,
    // so each row's first key acts from there.
    static const std::vector<EditRow> rows = {
        { "type at the end", "ab", [](LineEditor& e) { e.Insert("cd"); }, "abcd", 4 },
        { "insert in the middle", "ad",
            [](LineEditor& e) {
                // The cursor goes from 2 to 1, and inserting two characters there moves it on to
                // 3, just before the "d".
                e.Left();
                e.Insert("bc");
            },
            "abcd", 3 },
        { "backspace at the start does nothing", "ab",
            [](LineEditor& e) {
                e.Home();
                EXPECT_FALSE(e.Backspace());
            },
            "ab", 0 },
        { "delete at the end does nothing", "ab", [](LineEditor& e) { EXPECT_FALSE(e.Delete()); }, "ab", 2 },
        { "delete under the cursor", "abc",
            [](LineEditor& e) {
                e.Home();
                EXPECT_TRUE(e.Delete());
            },
            "bc", 0 },
        { "arrows stop at the ends", "ab",
            [](LineEditor& e) {
                e.Right();
                e.Home();
                e.Left();
            },
            "ab", 0 },
        // A multibyte character is one step and one deletion, never half of one.
        { "backspace removes a whole character", "na\xc3\xafve",
            [](LineEditor& e) {
                // Two steps left take the cursor from 5 to 3, right behind the two-byte letter;
                // the deletion must remove both bytes and move the cursor by one, to 2.
                e.Left();
                e.Left();
                EXPECT_TRUE(e.Backspace());
            },
            "nave", 2 },
        { "insert after a multibyte character", "\xc3\xa9t\xc3\xa9",
            [](LineEditor& e) {
                e.Home();
                e.Right();
                e.Insert("-");
            },
            "\xc3\xa9-t\xc3\xa9", 2 },
        { "delete to the start keeps what follows the cursor", "hello world",
            [](LineEditor& e) {
                // Five steps back from 11 put the cursor at 6, in front of "world"; the space
                // before it goes with the deleted part.
                for (int i = 0; i < 5; ++i)
                    e.Left();
                EXPECT_TRUE(e.DeleteToStart());
            },
            "world", 0 },
        { "delete to the start at the start does nothing", "ab",
            [](LineEditor& e) {
                e.Home();
                EXPECT_FALSE(e.DeleteToStart());
            },
            "ab", 0 },
        { "delete to the end keeps what precedes the cursor", "na\xc3\xafve",
            [](LineEditor& e) {
                e.Left();
                e.Left();
                e.Left();
                EXPECT_TRUE(e.DeleteToEnd());
            },
            "na", 2 },
        { "delete to the end at the end does nothing", "ab",
            [](LineEditor& e) { EXPECT_FALSE(e.DeleteToEnd()); }, "ab", 2 },
        { "delete a word takes the spaces after it too", "say hello  ",
            [](LineEditor& e) { EXPECT_TRUE(e.DeleteWordBefore()); }, "say ", 4 },
        { "delete a word from its middle", "say hello",
            [](LineEditor& e) {
                // From 9 the cursor moves to 7, inside "hello". Only "hel" before it goes, so "lo"
                // stays and the cursor lands at 4.
                e.Left();
                e.Left();
                EXPECT_TRUE(e.DeleteWordBefore());
            },
            "say lo", 4 },
        { "delete a word of multibyte characters", "\xe6\x97\xa5\xe6\x9c\xac go",
            [](LineEditor& e) {
                // Three steps left over " go" leave the cursor at 2, behind two three-byte
                // characters that are deleted as one word.
                e.Left();
                e.Left();
                e.Left();
                EXPECT_TRUE(e.DeleteWordBefore());
            },
            " go", 0 },
        { "delete a word at the start does nothing", "ab",
            [](LineEditor& e) {
                e.Home();
                EXPECT_FALSE(e.DeleteWordBefore());
            },
            "ab", 0 },
        { "delete a word of blanks only", "   ", [](LineEditor& e) { EXPECT_TRUE(e.DeleteWordBefore()); }, "",
            0 },
    };
    return rows;
}

TEST_F(LineEditorTest, EditingKeys)
{
    for (const EditRow& row : EditRows()) {
        // Names the row in any failure below, including those raised inside its key function.
        SCOPED_TRACE(row.name);
        LineEditor editor;
        editor.SetText(row.start);
        row.keys(editor);
        EXPECT_EQ(editor.Text(), row.text);
        EXPECT_EQ(editor.Cursor(), row.cursor);
    }
}

TEST_F(LineEditorTest, LongTextScrollsToKeepTheCursorInView)
{
    LineEditor editor;
    editor.SetText("abcdefghijklmnopqrstuvwxyz");
    // The cursor after the last character needs a cell of its own.
    LineEditor::Visible shown = editor.Show(10);
    // Of 26 letters the view starts at index 17, "r": nine letters fill cells 0 to 8 and the
    // cursor takes cell 9.
    EXPECT_EQ(shown.text, "rstuvwxyz");
    EXPECT_EQ(shown.cursorCell, 9);

    editor.Home();
    shown = editor.Show(10);
    EXPECT_EQ(shown.text, "abcdefghij");
    EXPECT_EQ(shown.cursorCell, 0);

    // Moving right within the view does not scroll; past its edge scrolls by one.
    for (int i = 0; i < 10; ++i)
        editor.Right();
    // The cursor is now at 10, one past the ten cells that began at "a", so the view starts at "b"
    // and the cursor sits in the last cell.
    shown = editor.Show(10);
    EXPECT_EQ(shown.text, "bcdefghijk");
    EXPECT_EQ(shown.cursorCell, 9);

    // Deleting from the end pulls the text back so the field does not sit half empty.
    editor.End();
    // The result is dropped; the call asks for the view at the far end first, so that the
    // deletions start from a scrolled position.
    editor.Show(10);
    for (int i = 0; i < 20; ++i)
        editor.Backspace();
    // Six of the 26 letters remain, fewer than the ten cells, so the view must begin at "a" again
    // with the cursor right behind "f".
    shown = editor.Show(10);
    EXPECT_EQ(shown.text, "abcdef");
    EXPECT_EQ(shown.cursorCell, 6);
}

} // namespace

namespace {

// Walks the history both ways. The unfinished line counts as the newest stop: the first Earlier
// must set it aside, and the last Later must bring it back.
TEST_F(LineEditorTest, RecallsEarlierLinesAndComesBackToTheTypedOne)
{
    LineEditor editor;
    for (const char* line : { "hello", "", "repeat", "repeat" }) {
        editor.SetText(line);
        editor.Remember(); // the empty line and the repeated one are not kept
    }
    editor.SetText("draft"); // as typed after the program emptied the field
    EXPECT_TRUE(editor.Earlier());
    EXPECT_EQ(editor.Text(), "repeat");
    // A recalled line is left with the cursor at its end, which the Insert further down relies on.
    EXPECT_EQ(editor.Cursor(), editor.ClusterCount());
    EXPECT_TRUE(editor.Earlier());
    EXPECT_EQ(editor.Text(), "hello");
    // A refused step must also leave the text alone, as the next line checks.
    EXPECT_FALSE(editor.Earlier()) << "no line before the oldest";
    EXPECT_EQ(editor.Text(), "hello");
    EXPECT_TRUE(editor.Later());
    EXPECT_EQ(editor.Text(), "repeat");
    EXPECT_TRUE(editor.Later());
    EXPECT_EQ(editor.Text(), "draft") << "the line being typed comes back";
    EXPECT_FALSE(editor.Later());
    // A recalled line edited and entered is a new line of its own.
    EXPECT_TRUE(editor.Earlier());
    editor.Insert(" again");
    editor.Remember();
    // Remember comes first and the field is emptied after it, the order a program follows when a
    // line is entered.
    editor.SetText("");
    EXPECT_TRUE(editor.Earlier());
    EXPECT_EQ(editor.Text(), "repeat again");
}

} // namespace
