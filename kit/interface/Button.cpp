/*
 * A button view that owns its message and posts it to its window, calling Changed after a new
 * label or enabled state.
 */
#include "kit/interface/Button.h"

#include "kit/interface/Metrics.h"
#include "kit/interface/Window.h"

BButton::BButton(
    BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , label_(label ? label : "")
    , message_(message)
{
    SetFrameHeight(kit::kButtonHeight);
}

void BButton::SetLabel(const char* label)
{
    label_ = label ? label : "";
    Changed();
}

void BButton::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Changed();
}

bool BButton::Invoke()
{
    // The message stays owned by the button, so it can be sent again at the next press.
    if (!enabled_ || Window() == nullptr || !message_)
        return false;
    return Window()->PostMessage(message_.get()) == B_OK;
}

void BButton::FillState(kit::ViewState& state) const
{
    BView::FillState(state);
    state.label = label_;
    state.enabled = enabled_;
}
