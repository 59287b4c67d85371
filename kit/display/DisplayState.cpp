/*
 * Computes a view's frame after its parent is resized, and searches the copied window state by
 * name, role or visibility. Each search returns the first match in stored order, and the pointers
 * returned lead into the caller's own state, so they last only as long as it does.
 */
#include "kit/display/DisplayState.h"

namespace kit {

namespace {

// How far an edge moves when its parent grows by `grow` along the edge's axis.
float EdgeShift(uint32 rule, float grow)
{
    switch (rule) {
    case kFollowBottomSide:
    case kFollowRightSide:
        return grow;
    case kFollowCentre:
        return grow / 2;
    default:
        return 0; // the top or left side, or no rule
    }
}

} // namespace

BRect FrameAfterParentResize(const BRect& frame, uint32 resizingMode, float dx, float dy)
{
    BRect after = frame;
    // The mode packs one rule per edge, four bits each, from the top: top, left, bottom, right.
    // With left 10, right 50 and dx 20, both edges following the right side give 30 to 70, both
    // following the centre 20 to 60.
    after.top += EdgeShift((resizingMode >> 12) & 0xf, dy);
    after.left += EdgeShift((resizingMode >> 8) & 0xf, dx);
    after.bottom += EdgeShift((resizingMode >> 4) & 0xf, dy);
    after.right += EdgeShift(resizingMode & 0xf, dx);
    return after;
}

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

std::pair<int, int> WindowState::ItemWithRole(ItemRole role) const
{
    for (size_t m = 0; m < menus.size(); ++m)
        for (size_t i = 0; i < menus[m].items.size(); ++i)
            if (menus[m].items[i].role == role)
                return { int(m), int(i) };
    return { -1, -1 };
}

const WindowState* MainWindowOf(const std::map<int32, WindowState>& windows)
{
    return MainWindowOf(windows, [](const WindowState& window) { return window.visible; });
}

} // namespace kit
