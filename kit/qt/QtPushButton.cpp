#include "kit/qt/QtPushButton.h"

#include <QPainter>
#include <algorithm>
#include <QStyleOptionButton>

namespace kit {

void QtPushButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QStyleOptionButton button;
    initStyleOption(&button);
    // The style's rule for when focus shows: it came from the keyboard.
    const bool focused = button.state.testFlag(QStyle::State_HasFocus)
        && button.state.testFlag(QStyle::State_KeyboardFocusChange);
    if (!isDefault() || !focused)
        return;
    // A dotted ring in the button's text colour, which the theme makes stand out on the
    // button's face in a light palette and a dark one alike; the style's own focus frame is
    // a faint tint of the same blue as the default outline.
    QPainter painter(this);
    QPen pen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    const int inset = std::max(3, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &button, this) + 2);
    painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

} // namespace kit
