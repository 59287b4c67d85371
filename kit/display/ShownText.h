#pragma once
// A display's side of a text field's serial (ViewState::textSerial), the same for every display.
//
// The rule: a field takes the kit's text over only when the serial it is published with differs
// from the one it last took over (the program set the text, or the kit corrected what the
// display had reported), and only once the kit has taken every edit the field sent into account
// (ViewState::editsTaken): a state published before the kit saw the field's latest edits is
// about to be followed by one that has, and taking it over would throw away what the person
// typed since. In between, the field keeps what the person typed, even where the kit's text has
// not caught up with it yet. Every edit goes to the kit stamped with the serial the field last
// took over (kNoSerial before the first), so the kit can place typing done before the display
// saw the program's latest text (kit::TypeAhead), and with a number of its own.
//
// A plain value: the display keeps one per field, on its own thread or under its own lock.

#include <cstdint>
#include <string>

#include "kit/display/DisplayState.h"
#include "kit/display/Serial.h"
#include "kit/support/KitDefs.h"

namespace kit {

class ShownText {
public:
    // What an edit is stamped with: the serial the field typed from, and the edit's number.
    struct Stamp {
        std::uint64_t base;
        std::uint64_t edit;
    };

    // The field is published as `view`: true when the display must now show `view.text`.
    bool Take(const ViewState& view);
    // The serial of the kit's text the field last took over; kNoSerial before the first.
    std::uint64_t Serial() const { return serial_; }
    // Numbers the field's next edit; the display sends it with input::EditText.
    Stamp NextEdit();
    // Reports the field's whole text as the person has edited it, with NextEdit's stamp.
    void SendEdit(int32 window, const std::string& view, const std::string& text);

private:
    std::uint64_t serial_ = kNoSerial;
    std::uint64_t sent_ = 0; // the number of the last edit sent; 0 before the first
};

} // namespace kit
