#include "kit/display/ShownText.h"

#include <atomic>

#include "kit/display/DisplayInput.h"

namespace kit {
namespace {
// One count for every field of every display, so a field made again under a name the kit
// already knows never reuses a number the kit has taken.
std::atomic<std::uint64_t> lastEdit { 0 };
} // namespace

bool ShownText::Take(const ViewState& view)
{
    if (view.textSerial == serial_ || view.editsTaken < sent_)
        return false;
    serial_ = view.textSerial;
    return true;
}

ShownText::Stamp ShownText::NextEdit()
{
    sent_ = lastEdit.fetch_add(1, std::memory_order_relaxed) + 1;
    return { serial_, sent_ };
}

void ShownText::SendEdit(int32 window, const std::string& view, const std::string& text)
{
    const Stamp stamp = NextEdit();
    input::EditText(window, view, text, stamp.base, stamp.edit);
}

} // namespace kit
