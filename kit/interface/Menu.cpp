/*
 * Takes ownership of each item handed in and keeps them in the order added, so separators count
 * towards an item's index too.
 */
#include "kit/interface/Menu.h"

BMenu::BMenu(const char* name, menu_layout layout)
    : name_(name ? name : "")
    , layout_(layout)
{
}

bool BMenu::AddItem(BMenuItem* item)
{
    if (item == nullptr)
        return false;
    items_.emplace_back(item);
    return true;
}

bool BMenu::AddSeparatorItem()
{
    return AddItem(new BSeparatorItem());
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || size_t(index) >= items_.size())
        return nullptr;
    return items_[size_t(index)].get();
}
