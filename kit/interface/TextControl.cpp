#include "kit/interface/TextControl.h"

#include <algorithm>

#include "kit/interface/Metrics.h"

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
    BMessage* message, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , label_(label ? label : "")
    , message_(message)
{
    SetFrameHeight(kit::kTextControlHeight);
    if (text != nullptr && *text != '\0')
        text_.Set(text);
}

void BTextControl::SetText(const char* text)
{
    text_.Set(text ? text : "");
    Changed();
}

void BTextControl::SetLabel(const char* label)
{
    label_ = label ? label : "";
    Changed();
}

void BTextControl::SetDivider(float divider)
{
    divider_ = divider;
    Changed();
}

void BTextControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // Nobody types into a disabled field, so it keeps nothing for mapping what they type.
    text_.TakeEdits(enabled);
    Changed();
}

void BTextControl::SetTextFromInput(const std::string& text, std::uint64_t baseSerial, std::uint64_t edit)
{
    // Counted even when it is not taken: the display waits for it before it takes a text over,
    // so it hears of it.
    editsTaken_ = std::max(editsTaken_, edit);
    if (!enabled_) {
        if (edit != 0)
            Changed();
        return;
    }
    // An edit from an older serial always moves the serial on, so the display hears of it.
    if (text_.Edit(text, baseSerial))
        Changed();
}

void BTextControl::FillState(kit::ViewState& state) const
{
    BView::FillState(state);
    state.label = label_;
    state.text = text_.Text();
    state.textSerial = text_.Serial();
    state.editsTaken = editsTaken_;
    state.divider = divider_;
    state.enabled = enabled_;
}
