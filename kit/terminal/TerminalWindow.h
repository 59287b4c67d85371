#pragma once
// The kit's window as the full-screen display shows it: a framed box with its menu bar and
// controls, the menu that drops from the bar, the window's and the menu's keys, and the
// edits and scrolls of its fields. Only the display's thread uses it.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/display/DisplayState.h"
#include "kit/display/ShownText.h"
#include "kit/terminal/LineEditor.h"
#include "kit/terminal/TerminalKey.h"

namespace kit {

class TerminalScreen;

class TerminalWindow {
public:
    bool MenuOpen() const { return menuOpen_; }
    // Opens menu `menu` (clamped to the menus there are) with its first enabled item chosen.
    void OpenMenu(const WindowState& window, int menu);
    void CloseMenu() { menuOpen_ = false; }

    // A key for the window, or for its menu while the menu is open. While TakesText holds, a
    // Text key may be a run of several typed keys.
    void Key(const WindowState& window, const TerminalKey& key);
    // Whether typed text was cut at kLongestLine (the field full) since the last call.
    bool TakeCut() { return std::exchange(cut_, false); }
    // Whether typed keys go straight into a field now (the menu closed, a field focused), so a
    // run of them can be inserted at once.
    bool TakesText(const WindowState& window) const;

    // Draws the window centred on a frame just begun (a blank screen), and places the cursor
    // in its focused field.
    void Draw(TerminalScreen& screen, const WindowState& window);
    // Draws the open menu under its title in the menu bar.
    void DrawMenu(TerminalScreen& screen, const WindowState& window) const;

private:
    struct FieldEdit {
        ShownText shown;
        LineEditor editor;
    };
    struct Scroll {
        ShownText shown; // a new answer is shown from its start
        int first = 0; // the first cell shown
    };
    // Where the window's box sits on a screen: its top left corner and the cells inside.
    struct Box {
        int top = 0, left = 0, innerRows = 0, innerColumns = 0;
    };
    // The cells a view takes on the screen; `shown` is false when none of them is inside.
    struct Place {
        bool shown = false;
        int row = 0, first = 0, last = 0;
    };

    static Box BoxOf(const WindowState& window, int rows, int columns);
    static Place PlaceOf(const Box& box, const ViewState& view);
    // Where each menu's title starts on the bar that starts at column `first`.
    static std::vector<int> TitleColumns(const WindowState& window, int first);

    void WindowKey(const WindowState& window, const TerminalKey& key);
    void MenuKey(const WindowState& window, const TerminalKey& key);
    void MoveFocus(const WindowState& window, int step);
    void ScrollAnswers(const WindowState& window, int direction);
    FieldEdit& EditOf(const WindowState& window, const ViewState& view);

    void DrawFrame(TerminalScreen& screen, const WindowState& window, const Box& box) const;
    void DrawMenuBar(TerminalScreen& screen, const WindowState& window, const Place& place) const;
    void DrawField(TerminalScreen& screen, const WindowState& window, const ViewState& view, const Box& box,
        const Place& place);
    void DrawButton(
        TerminalScreen& screen, const WindowState& window, const ViewState& view, const Place& place) const;
    void DrawSizeNotice(TerminalScreen& screen, const WindowState& window) const;

    std::map<std::pair<int32, std::string>, FieldEdit> edits_;
    std::map<std::pair<int32, std::string>, Scroll> scrolls_;
    bool menuOpen_ = false;
    int menu_ = 0, menuItem_ = 0;
    bool afterEscape_ = false; // the last key was Escape: F next opens the menu, as Alt+F
    bool cut_ = false;
};

} // namespace kit
