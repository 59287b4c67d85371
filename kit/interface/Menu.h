/*
 * Declares a container that cannot be copied, since each item has exactly one owner.
 */
#pragma once
// A named list of menu items; it owns them.

#include <memory>
#include <string>
#include <vector>

#include "kit/interface/MenuItem.h"
#include "kit/support/KitDefs.h"

class BMenu {
public:
    explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    BMenu(const BMenu&) = delete;
    BMenu& operator=(const BMenu&) = delete;

    bool AddItem(BMenuItem* item);
    bool AddSeparatorItem();
    int32 CountItems() const { return int32(items_.size()); }
    BMenuItem* ItemAt(int32 index) const;
    const char* Name() const { return name_.c_str(); }
    menu_layout Layout() const { return layout_; }

private:
    std::string name_;
    menu_layout layout_;
    // Nothing here removes an item, so a pointer from ItemAt stays good for as long as the menu
    // lives.
    std::vector<std::unique_ptr<BMenuItem>> items_;
};
