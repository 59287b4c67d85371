/*
 * Compares serials, not texts, so the same text published under a new serial is still taken over.
 */
#include "ShownText.h"

#include "DisplayInput.h"

namespace kit {

bool ShownText::Take(const ViewState& view)
{
    if (view.textSerial == serial_)
        return false;
    serial_ = view.textSerial;
    return true;
}

void ShownText::SendEdit(int32 window, const std::string& view, const std::string& text) const
{
    input::EditText(window, view, text, serial_);
}

} // namespace kit
