#pragma once
// The accessible role (what assistive tools such as a screen reader, through AT-SPI, are told
// a widget is) for widgets of ours that Qt would describe as something else: an alert box is
// an alert, as a message box is, and the announcer a notification. The name and description
// stay the widget's own (setAccessibleName, setAccessibleDescription). GUI thread only.

#include <QAccessible>

class QWidget;

namespace kit {

// Gives `widget` the role; before its accessible interface is first asked for (before it is
// shown), since Qt keeps the interface it made.
void SetAccessibleRole(QWidget& widget, QAccessible::Role role);

} // namespace kit
