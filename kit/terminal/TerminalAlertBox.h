#pragma once
// Alerts as the full-screen display shows them: a box centred over the window, with the
// alert's text wrapped beside its marker and a row of buttons, one of them chosen. Only
// the display's thread uses it.

#include <map>

#include "DisplayState.h"
#include "TerminalKey.h"

namespace kit {

class TerminalScreen;

class TerminalAlertBox {
public:
    // A key for `alert`: Tab, Shift+Tab and the arrows move the choice, Enter or Space
    // answers with it, and Escape with the alert's Escape button when it has one. True when
    // the key answered the alert.
    bool Key(const AlertState& alert, const TerminalKey& key);
    void Draw(TerminalScreen& screen, const AlertState& alert) const;

private:
    std::map<int32, int> choice_; // the chosen button of each alert a key has reached
};

} // namespace kit
