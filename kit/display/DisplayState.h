#pragma once
// What a display shows: plain copies of a window's, an alert's and a panel entry's state,
// made by the kit under the window's lock and handed over by value.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/interface/Rect.h"
#include "kit/support/KitDefs.h"

namespace kit {

enum class ViewKind { Plain, MenuBar, TextControl, Button };

// What the application says a view or a menu item is for, so a display that shows the window
// its own way (the line mode prints answers, a quit signal chooses the quit item) finds them
// without knowing the application's names.
enum class ViewRole { None, Answers };
enum class ItemRole { None, Quit };

// Where a view's frame goes when its parent grows by dx, dy (shrinks when negative): each
// edge keeps its distance to the side of the parent its resizing mode names (KitDefs.h).
BRect FrameAfterParentResize(const BRect& frame, uint32 resizingMode, float dx, float dy);

struct ViewState {
    ViewKind kind = ViewKind::Plain;
    ViewRole role = ViewRole::None;
    std::string name;
    int parent = -1; // index in WindowState::views; -1 for the window's own top level
    BRect frame; // in the window's coordinates
    uint32 resizingMode = 0;
    bool hasViewColor = false;
    rgb_color viewColor;
    std::string label; // text controls and buttons
    std::string text; // text controls
    // Grows whenever the program (not a person typing) sets the text, so a display knows
    // when to replace what is in its own field.
    std::uint64_t textSerial = 0;
    // The number of the last edit (input::EditText) the kit has taken into account, taken or
    // dropped; 0 before the first.
    std::uint64_t editsTaken = 0;
    float divider = 0; // text controls: where the label ends, from the control's left
    bool enabled = true;
};

struct MenuItemState {
    std::string label;
    char shortcut = 0; // used with the Command key, Ctrl on Linux
    bool separator = false;
    bool enabled = true;
    ItemRole role = ItemRole::None;
};

struct MenuState {
    std::string label;
    std::vector<MenuItemState> items;
};

struct WindowState {
    int32 id = 0;
    std::string title;
    BRect frame; // the client area on screen
    // Grows whenever the program (not a person dragging) moves or resizes the window.
    std::uint64_t frameSerial = 0;
    float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    bool visible = false;
    window_type type = B_TITLED_WINDOW;
    uint32 flags = 0;
    std::vector<ViewState> views; // parents before their children
    std::vector<MenuState> menus; // of the window's menu bar
    std::string focus; // name of the focused view, or empty
    std::string defaultButton; // name of the default button, or empty

    // The view with that name, or null.
    const ViewState* View(const std::string& name) const;
    // The first view the application gave that role, or null.
    const ViewState* ViewWithRole(ViewRole role) const;
    // The menu and item given that role, as -1, -1 when the window has none.
    std::pair<int, int> ItemWithRole(ItemRole role) const;
};

// The main window among `windows`, a map by the kit's window id: the first of those shown, in
// the order the kit opened them (ids grow as windows open). It is the one a display presents
// as the program (the terminal's screen, the owner of an alert or a panel); null when none is
// shown. `shown(window)` says whether a window is shown, for a display that keeps its own.
template <typename Windows, typename Shown>
const typename Windows::mapped_type* MainWindowOf(const Windows& windows, Shown shown)
{
    for (const auto& [id, window] : windows)
        if (shown(window))
            return &window;
    return nullptr;
}

// The same for the windows as the kit reports them, shown when WindowState::visible.
const WindowState* MainWindowOf(const std::map<int32, WindowState>& windows);

struct AlertState {
    int32 id = 0;
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    alert_type type = B_INFO_ALERT;
    int32 escapeButton = -1; // the button that Escape presses, or -1
    // Enter presses the last button.
    int32 DefaultButton() const { return int32(buttons.size()) - 1; }
};

struct PanelEntry {
    std::string name;
    std::string type; // the entry's MIME type
    bool folder = false;
};

} // namespace kit
