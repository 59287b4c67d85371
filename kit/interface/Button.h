#pragma once
// A push button that sends its message to its window when pressed. Its height follows
// its font (kit::kButtonHeight).

#include <memory>
#include <string>

#include "kit/interface/View.h"
#include "kit/messaging/Message.h"

class BButton : public BView {
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

    void SetLabel(const char* label);
    const char* Label() const { return label_.c_str(); }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    BMessage* Message() const { return message_.get(); }
    // Sends the message to the window; false when disabled, detached or without a message.
    bool Invoke();

    kit::ViewKind Kind() const override { return kit::ViewKind::Button; }
    void FillState(kit::ViewState& state) const override;

private:
    std::string label_;
    bool enabled_ = true;
    std::unique_ptr<BMessage> message_;
};
