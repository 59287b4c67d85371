#pragma once
// Alerts as the full-screen display shows them: a box centred over the window, with the
// alert's text wrapped beside its marker and a row of buttons, one of them chosen. Text
// taller than the screen scrolls inside the box. Only the display's thread uses it.

#include <map>

#include "kit/display/DisplayState.h"
#include "kit/terminal/TerminalKey.h"

namespace kit {

class TerminalScreen;

class TerminalAlertBox {
public:
    // A key for `alert` as `screen` shows it: Tab, Shift+Tab and the arrows move the choice,
    // Enter or Space answers with it, Escape with the alert's Escape button when it has one,
    // PgDn and PgUp scroll text that does not fit. True when the key answered the alert.
    bool Key(const AlertState& alert, const TerminalKey& key, const TerminalScreen& screen);
    void Draw(TerminalScreen& screen, const AlertState& alert) const;

private:
    std::map<int32, int> choice_; // the chosen button of each alert a key has reached
    std::map<int32, int> firstLine_; // the first text line shown, of each alert scrolled
};

} // namespace kit
