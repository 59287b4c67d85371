// Which key presses are Enter, for the window, its fields and the alerts alike.

#include <QKeyEvent>

#include "kit/qt/QtEnterKey.h"
#include "tests/kit/qt/QtHarness.h"

namespace {

// With the application there, which owns the keyboard device that a key event names.
using QtEnterKeyTest = QtHarness;

TEST_F(QtEnterKeyTest, ReturnAndKeypadEnterAloneOrWithShift)
{
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool enter;
    };
    const Row rows[] = {
        { "Return", Qt::Key_Return, Qt::NoModifier, true },
        { "keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true },
        { "Enter without the keypad flag", Qt::Key_Enter, Qt::NoModifier, true },
        { "Shift+Return", Qt::Key_Return, Qt::ShiftModifier, true },
        { "Shift+keypad Enter", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, true },
        { "Control+Return", Qt::Key_Return, Qt::ControlModifier, false },
        { "Alt+Return", Qt::Key_Return, Qt::AltModifier, false },
        { "Meta+Return", Qt::Key_Return, Qt::MetaModifier, false },
        { "Control+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false },
        { "Control+Shift+Return", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false },
        { "Space", Qt::Key_Space, Qt::NoModifier, false },
        { "keypad 5", Qt::Key_5, Qt::KeypadModifier, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers);
        EXPECT_EQ(kit::IsEnter(press), row.enter);
    }
}

} // namespace
