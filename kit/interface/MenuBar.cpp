/*
 * Keeps the bar's menus in the order added, finds items by shortcut, and copies what a display
 * needs of them into plain state.
 */
#include "kit/interface/MenuBar.h"

#include <cctype>

#include "kit/interface/Metrics.h"

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout, bool resizeToFit)
    : BView(frame, name, resizingMode, B_WILL_DRAW)
{
    // Moves only the bottom edge; the top stays where the frame put it.
    if (resizeToFit)
        SetFrameHeight(kit::kMenuBarHeight);
}

bool BMenuBar::AddItem(BMenu* menu)
{
    if (menu == nullptr)
        return false;
    menus_.emplace_back(menu);
    Changed();
    return true;
}

BMenu* BMenuBar::MenuAt(int32 index) const
{
    if (index < 0 || size_t(index) >= menus_.size())
        return nullptr;
    return menus_[size_t(index)].get();
}

BMenuItem* BMenuBar::FindShortcut(char key) const
{
    if (key == 0)
        return nullptr;
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
    // hence the casts.
    const int wanted = std::tolower(static_cast<unsigned char>(key));
    for (const auto& menu : menus_)
        for (int32 i = 0; i < menu->CountItems(); ++i) {
            BMenuItem* item = menu->ItemAt(i);
            // A disabled item matches too and ends the search; the caller checks IsEnabled().
            if (!item->IsSeparator() && item->Shortcut() != 0
                && std::tolower(static_cast<unsigned char>(item->Shortcut())) == wanted)
                return item;
        }
    return nullptr;
}

void BMenuBar::FillMenus(std::vector<kit::MenuState>& menus) const
{
    // Appends, so menus already in the vector stay.
    for (const auto& menu : menus_) {
        kit::MenuState state;
        state.label = menu->Name();
        for (int32 i = 0; i < menu->CountItems(); ++i) {
            const BMenuItem* item = menu->ItemAt(i);
            state.items.push_back(
                { item->Label(), item->Shortcut(), item->IsSeparator(), item->IsEnabled(), item->Role() });
        }
        menus.push_back(std::move(state));
    }
}
