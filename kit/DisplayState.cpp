/*
 * Searches a window's state from front to back and gives the first match. A returned pointer
 * points into the state's own list, so it must not outlive it.
 */
#include "DisplayState.h"

namespace kit {

const ViewState* WindowState::View(const std::string& name) const
{
    for (const ViewState& view : views)
        if (view.name == name)
            return &view;
    return nullptr;
}

const ViewState* WindowState::ViewWithRole(ViewRole role) const
{
    for (const ViewState& view : views)
        if (view.role == role)
            return &view;
    return nullptr;
}

// The pair is menu index, then item index within that menu.
std::pair<int, int> WindowState::ItemWithRole(ItemRole role) const
{
    for (size_t m = 0; m < menus.size(); ++m)
        for (size_t i = 0; i < menus[m].items.size(); ++i)
            if (menus[m].items[i].role == role)
                return { int(m), int(i) };
    return { -1, -1 };
}

} // namespace kit
