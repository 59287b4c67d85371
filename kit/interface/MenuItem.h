#pragma once
// An entry of a menu: a label, the message it sends to its window when chosen, and the key
// that chooses it with Command (Ctrl on Linux). A separator is an item with no label.

#include <memory>
#include <string>

#include "kit/display/DisplayState.h"
#include "kit/messaging/Message.h"

class BMenu;

class BMenuItem {
public:
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    virtual ~BMenuItem() = default;
    BMenuItem(const BMenuItem&) = delete;
    BMenuItem& operator=(const BMenuItem&) = delete;

    const char* Label() const { return label_.c_str(); }
    BMessage* Message() const { return message_.get(); }
    char Shortcut() const { return shortcut_; }
    uint32 Modifiers() const { return modifiers_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    virtual bool IsSeparator() const { return false; }
    // Tells displays what the item is for (kit::ItemRole); set it before the menu is shown.
    void SetRole(kit::ItemRole role) { role_ = role; }
    kit::ItemRole Role() const { return role_; }

private:
    std::string label_;
    std::unique_ptr<BMessage> message_;
    char shortcut_;
    uint32 modifiers_;
    bool enabled_ = true;
    kit::ItemRole role_ = kit::ItemRole::None;
};

class BSeparatorItem : public BMenuItem {
public:
    BSeparatorItem()
        : BMenuItem("", nullptr)
    {
    }
    bool IsSeparator() const override { return true; }
};
