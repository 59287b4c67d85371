#include "kit/qt/QtEnterKey.h"

namespace kit {

bool IsEnter(const QKeyEvent& event)
{
    // The keypad's Enter carries KeypadModifier, which this leaves out of the test.
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace kit
