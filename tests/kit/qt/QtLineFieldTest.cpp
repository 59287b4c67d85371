// The desktop's text field paints what a QLineEdit paints. With thousands of colour emoji in
// it, as a paste or a long answer leaves it, a paint uses the text as shaped at its last
// change and never shapes it again, and the cursor, the selection, the clipboard, undo, the
// mouse and the accessibility text interface all act on the text as before, however far it
// is scrolled.

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <functional>

#include "kit/qt/QtLineField.h"
#include "tests/kit/qt/QtHarness.h"

namespace {

using QtLineFieldTest = QtHarness;
using kit::QtLineField;

// Cycles through the 64 code points from U+1F680 to U+1F6BF. Each lies beyond U+FFFF, so QString
// holds it as two units: Emoji(3000) has a size of 6000, and every cursor position and length in
// these tests counts units, not emoji.
QString Emoji(int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const char32_t face = U'\U0001F680' + char32_t(i % 64);
        text += QString::fromUcs4(&face, 1);
    }
    return text;
}

// A field on a window of its own, shown and focused, holding `text` with the cursor at its end.
struct Shown {
    explicit Shown(const QString& text)
    {
        // Comes before setText, because QLineEdit cuts a text to the limit in force, 32767 units
        // by default.
        field.setMaxLength(std::numeric_limits<int>::max());
        field.resize(300, 40);
        field.setText(text);
        window.resize(320, 60);
        window.show();
        // Focus given in a window that is not active takes effect only once the window becomes
        // active, so the activation on the next line is needed for the field to have its caret.
        field.setFocus();
        QApplication::setActiveWindow(&window);
        field.end(false);
        // Painting here has the text shaped before a test begins, so a count of layouts read
        // afterwards is a steady base to compare with.
        Paint();
    }
    // Renders at once into an image that is then dropped. The test needs the paint to have
    // happened, without waiting for the event loop to deliver one.
    void Paint()
    {
        QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
        field.render(&image);
    }
    // The window must stay declared before the field, its child. Members are destroyed in reverse
    // order, so the field goes first and takes itself off the window's list of children; the other
    // way round the window would delete a member.
    QWidget window;
    QtLineField field { &window };
};

TEST_F(QtLineFieldTest, APaintUsesTheTextAsShapedAtItsLastChange)
{
    Shown shown(Emoji(3000));
    // Compared as a difference, since how many layouts the set-up itself took is of no interest
    // here.
    const int shaped = shown.field.Layouts();
    for (int paint = 0; paint < 10; ++paint)
        shown.Paint();
    EXPECT_EQ(shown.field.Layouts(), shaped) << "painting shaped the text again";

    // A paste is one change, shaped once at the next paint; the window's own repaints and the
    // caret's blinks after it (the flash time is a second at most) shape nothing more.
    QGuiApplication::clipboard()->setText(Emoji(3000));
    // The cursor stands at the end, so the pasted 6000 units follow the 6000 already there.
    shown.field.paste();
    shown.field.update();
    // qWait runs the event loop, which a plain sleep would not, so the queued update and the
    // caret's timer really lead to paints.
    QTest::qWait(1200);
    EXPECT_EQ(shown.field.text().size(), 2 * 6000);
    EXPECT_EQ(shown.field.Layouts(), shaped + 1);
}

TEST_F(QtLineFieldTest, PaintsWhatAQLineEditPaints)
{
    // Without the focus, so that no caret in mid-blink tells the two apart.
    QString numbers;
    // The numbers 0 to 299, each with a blank, make 10 * 2 + 90 * 3 + 200 * 4 = 1090 characters,
    // far wider than the field, so that a cursor at 500 or at the end forces a scroll.
    for (int i = 0; i < 300; ++i)
        numbers += QString::number(i) + " ";
    struct Row {
        const char* name;
        QString text;
        int cursor;
        int selectionStart; // -1: none
        int selectionLength;
    };
    const Row rows[] = {
        { "short text", "Hello there", 0, -1, 0 },
        { "Arabic, which stands at the right", QString::fromUtf8("مرحبا بك في البيت"), 0, -1, 0 },
        { "Arabic within English", QString::fromUtf8("hello مرحبا world"), 3, -1, 0 },
        { "long, scrolled to its end", numbers, int(numbers.size()), -1, 0 },
        { "long, scrolled to its middle", numbers, 500, -1, 0 },
        { "a selection", "Hello there", 0, 2, 5 },
        { "a selection near a long text's end", numbers, 0, int(numbers.size()) - 20, 15 },
        { "emoji, scrolled to the end", Emoji(200), 400, -1, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit plain;
        QtLineField field(nullptr);
        QImage images[2];
        int at = 0;
        // Both go through the same steps as plain QLineEdit pointers, the model first, so
        // images[0] is what images[1] has to match.
        for (QLineEdit* edit : { &plain, static_cast<QLineEdit*>(&field) }) {
            edit->setMaxLength(std::numeric_limits<int>::max());
            edit->resize(300, 30);
            edit->setText(row.text);
            edit->setCursorPosition(row.cursor);
            // A selection replaces the cursor set above: selecting 5 from 2 leaves the cursor at
            // 7. In the long text the selection runs from 1070 to 1085, which scrolls the field
            // there although the row's cursor is 0.
            if (row.selectionStart >= 0)
                edit->setSelection(row.selectionStart, row.selectionLength);
            QImage& image = images[at++];
            image = QImage(edit->size(), QImage::Format_ARGB32);
            edit->render(&image);
            edit->render(&image); // the scroll is kept from one paint to the next
        }
        // QImage compares the pixels themselves, so a glyph out of place by one pixel is enough to
        // fail.
        EXPECT_TRUE(images[0] == images[1]);
    }
}

TEST_F(QtLineFieldTest, EditingALongEmojiTextActsOnWholeCharacters)
{
    // 4000 units, with the cursor after the last of them when each row starts.
    const QString text = Emoji(2000);
    const QString last = text.right(2);
    struct Row {
        const char* name;
        std::function<void(QtLineField&)> act;
        std::function<void(QtLineField&)> check;
    };
    const Row rows[] = {
        { "Left steps over one emoji", [](QtLineField& field) { QTest::keyClick(&field, Qt::Key_Left); },
            [&](QtLineField& field) { EXPECT_EQ(field.cursorPosition(), text.size() - 2); } },
        { "Home goes to the start", [](QtLineField& field) { QTest::keyClick(&field, Qt::Key_Home); },
            [](QtLineField& field) { EXPECT_EQ(field.cursorPosition(), 0); } },
        { "Shift+Left selects the last emoji and copy takes it",
            [](QtLineField& field) {
                QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
                QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
            },
            [&](QtLineField& field) {
                EXPECT_EQ(field.selectedText(), last);
                EXPECT_EQ(QGuiApplication::clipboard()->text(), last);
            } },
        { "typing then undo gives the text back",
            [](QtLineField& field) {
                // Two key presses but one Ctrl+Z: typing without a break is a single undo step, so
                // both letters must go together.
                QTest::keyClicks(&field, "ab");
                QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
            },
            [&](QtLineField& field) { EXPECT_EQ(field.text(), text); } },
        { "Backspace takes one emoji", [](QtLineField& field) { QTest::keyClick(&field, Qt::Key_Backspace); },
            [&](QtLineField& field) { EXPECT_EQ(field.text(), text.left(text.size() - 2)); } },
        { "the accessibility interface reads the text, the caret and the selection",
            [](QtLineField& field) { field.setSelection(4, 2); },
            [&](QtLineField& field) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
                ASSERT_NE(accessible, nullptr);
                QAccessibleTextInterface* read = accessible->textInterface();
                ASSERT_NE(read, nullptr);
                EXPECT_EQ(read->characterCount(), text.size());
                EXPECT_EQ(read->text(0, int(text.size())), text);
                // Selecting 2 units from 4 covers the third emoji and leaves the caret behind it,
                // at 6. The end reported below is likewise the position after the last selected
                // unit.
                EXPECT_EQ(read->cursorPosition(), 6);
                // Starts at values no selection has, so a call that fills in nothing fails the
                // checks.
                int start = -1, end = -1;
                read->selection(0, &start, &end);
                EXPECT_EQ(start, 4);
                EXPECT_EQ(end, 6);
            } },
    };
    // Every row gets a field of its own, so no edit or selection carries over. The paint between
    // acting and checking shows that drawing leaves the cursor and the text alone.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shown shown(text);
        row.act(shown.field);
        shown.Paint();
        row.check(shown.field);
    }
}

// Expects no fixed positions: a QLineEdit given the same text, start and keys is the model, which
// also settles how Left and Right move in text that runs from right to left.
TEST_F(QtLineFieldTest, KeysThatSelectSelectWhatAQLineEditSelects)
{
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers word = Qt::ShiftModifier | Qt::ControlModifier;
    struct Row {
        const char* name;
        QString text;
        int cursor;
        int selectionStart; // -1: none, else selected up to the cursor
        std::vector<Press> keys;
    };
    const QString english = QStringLiteral("one two three four");
    const QString arabic = QString::fromUtf8("مرحبا بك في البيت");
    const QString mixed = QString::fromUtf8("hello مرحبا بك world");
    // In "back over the anchor" the cursor goes from 6 to 4 and then four steps right to 8, so the
    // selection first covers 4 to 6, vanishes at 6 and ends as 6 to 8.
    const Row rows[] = {
        { "Shift+Right thrice", english, 2, -1, { { Qt::Key_Right, shift }, { Qt::Key_Right, shift }, { Qt::Key_Right, shift } } },
        { "back over the anchor", english, 6, -1,
            { { Qt::Key_Left, shift }, { Qt::Key_Left, shift }, { Qt::Key_Right, shift }, { Qt::Key_Right, shift },
                { Qt::Key_Right, shift }, { Qt::Key_Right, shift } } },
        { "by words", english, 1, -1, { { Qt::Key_Right, word }, { Qt::Key_Right, word }, { Qt::Key_Left, word } } },
        { "to the start and the end", english, 8, -1, { { Qt::Key_Home, shift }, { Qt::Key_End, shift } } },
        { "to the document's start", english, 8, -1, { { Qt::Key_Home, word } } },
        { "growing a selection made before", english, 9, 4, { { Qt::Key_Right, shift }, { Qt::Key_Right, word } } },
        { "shrinking a selection made backwards", english, 4, 9, { { Qt::Key_Right, shift }, { Qt::Key_End, shift } } },
        { "Arabic", arabic, 3, -1, { { Qt::Key_Right, shift }, { Qt::Key_Right, shift }, { Qt::Key_Left, word } } },
        { "Arabic within English", mixed, 4, -1,
            { { Qt::Key_Right, shift }, { Qt::Key_Right, shift }, { Qt::Key_Right, shift }, { Qt::Key_Right, word } } },
        { "emoji", Emoji(20), 20, -1, { { Qt::Key_Left, shift }, { Qt::Key_Left, shift }, { Qt::Key_Right, word } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit plain;
        QtLineField field(nullptr);
        for (QLineEdit* edit : { &plain, static_cast<QLineEdit*>(&field) }) {
            edit->setText(row.text);
            // The length is negative when the selection starts after the cursor: 4 - 9 = -5
            // selects backwards, with the anchor at 9 and the cursor at 4. Keys with Shift then
            // move the end at 4.
            if (row.selectionStart >= 0)
                edit->setSelection(row.selectionStart, row.cursor - row.selectionStart);
            else
                edit->setCursorPosition(row.cursor);
            for (const Press& press : row.keys)
                QTest::keyClick(edit, press.key, press.modifiers);
        }
        // The cursor is compared as well as the selection because the same selected text can have
        // its cursor at either end, and the next key would then act differently.
        EXPECT_EQ(field.cursorPosition(), plain.cursorPosition());
        EXPECT_EQ(field.selectionStart(), plain.selectionStart());
        EXPECT_EQ(field.selectedText(), plain.selectedText());
    }
}

TEST_F(QtLineFieldTest, AClickLandsOnTheCharacterShownUnderIt)
{
    // Scrolled to its end, the field shows the text's last characters: a click at its left
    // edge lands among them, not at the text's start, and one at its right edge at the end.
    const QString text = QString(400, QLatin1Char('x')) + Emoji(400);
    // 400 letters of one unit and 400 emoji of two make 1200 units, so a position above 400 is
    // among the emoji.
    Shown shown(text);
    QStyleOptionFrame panel;
    panel.initFrom(&shown.field);
    // The style's own rectangle for the contents leaves out the frame, so the clicks a few pixels
    // inside it fall on text whatever the frame's width.
    const QRect area = shown.field.style()->subElementRect(QStyle::SE_LineEditContents, &panel, &shown.field);
    QTest::mouseClick(&shown.field, Qt::LeftButton, {}, QPoint(area.left() + 3, area.center().y()));
    EXPECT_GT(shown.field.cursorPosition(), 400) << "the click landed as if the text were not scrolled";
    // The first click moved the cursor; painting again brings the field's scroll up to date before
    // the next click is aimed at what is shown.
    shown.Paint();
    QTest::mouseClick(&shown.field, Qt::LeftButton, {}, QPoint(area.right() - 1, area.center().y()));
    // A click on the last emoji may land before or after it, so both 1198 and 1200 are right.
    EXPECT_GE(shown.field.cursorPosition(), text.size() - 2);
}

} // namespace
