#pragma once
// What counts as Enter on the desktop, for the window, its fields and the alerts alike.

#include <QKeyEvent>

namespace kit {

// Return or the keypad's Enter, alone or with Shift (held while typing capitals, it still
// means Enter). With Control, Alt or Meta it is some other command, not Enter.
bool IsEnter(const QKeyEvent& event);

} // namespace kit
