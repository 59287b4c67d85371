#pragma once
// A display's side of a text field's serial (ViewState::textSerial), the same for every display.
//
// The rule: a field takes the kit's text over only when the serial it is published with differs
// from the one it last took over (the program set the text, or the kit corrected what the
// display had reported); in between, the field keeps what the person typed, even where the
// kit's text has not caught up with it yet. Every edit goes to the kit stamped with the serial
// the field last took over (kNoSerial before the first), so the kit can place typing done before
// the display saw the program's latest text (kit::TypeAhead).
//
// A plain value: the display keeps one per field, on its own thread or under its own lock.

#include <cstdint>
#include <string>

#include "DisplayState.h"
#include "KitDefs.h"
#include "Serial.h"

namespace kit {

class ShownText {
public:
    // The field is published as `view`: true when the display must now show `view.text`.
    bool Take(const ViewState& view);
    // The serial of the kit's text the field last took over; kNoSerial before the first.
    std::uint64_t Serial() const { return serial_; }
    // Reports the field's whole text as the person has edited it, stamped with Serial().
    void SendEdit(int32 window, const std::string& view, const std::string& text) const;

private:
    std::uint64_t serial_ = kNoSerial;
};

} // namespace kit
