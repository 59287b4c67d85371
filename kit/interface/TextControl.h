#pragma once
// A labelled one-line text field. Its height follows its font (kit::kTextControlHeight),
// whatever the frame asks for.

#include <memory>
#include <string>

#include "kit/display/TypeAhead.h"
#include "kit/interface/View.h"
#include "kit/messaging/Message.h"

class BTextControl : public BView {
public:
    BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

    // Copies the text.
    void SetText(const char* text);
    // The current contents; valid until the text next changes.
    const char* Text() const { return text_.Text().c_str(); }
    void SetLabel(const char* label);
    const char* Label() const { return label_.c_str(); }
    // Where the label ends and the text begins, from the control's left edge.
    void SetDivider(float divider);
    float Divider() const { return divider_; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    BMessage* Message() const { return message_.get(); }

    // Text that a person typed, reported by the display (which already shows it), as an
    // edit of the text at `baseSerial`, numbered `edit` (0: none; see kit::input::EditText).
    void SetTextFromInput(const std::string& text, std::uint64_t baseSerial, std::uint64_t edit = 0);

    kit::ViewKind Kind() const override { return kit::ViewKind::TextControl; }
    void FillState(kit::ViewState& state) const override;

private:
    std::string label_;
    kit::TypeAhead text_;
    std::uint64_t editsTaken_ = 0;
    float divider_ = 0;
    bool enabled_ = true;
    std::unique_ptr<BMessage> message_;
};
