/*
 * Holds a text field's contents and settings and copies them into the state a display reads. The
 * program's setters store a value and call Changed; SetText also moves the serial, which makes a
 * display replace what it shows.
 */
#include "TextControl.h"

#include "Metrics.h"

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
    BMessage* message, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , label_(label ? label : "")
    , text_(text ? text : "")
    , message_(message)
{
    SetFrameHeight(kit::kTextControlHeight);
}

void BTextControl::SetText(const char* text)
{
    text_ = text ? text : "";
    ++textSerial_;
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
    Changed();
}

void BTextControl::SetTextFromInput(const std::string& text)
{
    if (!enabled_ || text == text_)
        return;
    // The serial stays as it is: moving it would make the display take this text over and lose
    // newer typing.
    text_ = text;
    Changed();
}

void BTextControl::FillState(kit::ViewState& state) const
{
    BView::FillState(state);
    state.label = label_;
    state.text = text_;
    state.textSerial = textSerial_;
    state.divider = divider_;
    state.enabled = enabled_;
}
