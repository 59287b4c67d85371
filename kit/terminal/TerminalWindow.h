#pragma once
// The kit's window as the full-screen display shows it: a framed box with its menu bar and
// controls, the menu that drops from the bar, the window's and the menu's keys, and the
// edits and scrolls of its fields. Only the display's thread uses it.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DisplayState.h"
#include "LineEditor.h"

namespace kit {

class TerminalScreen;

class TerminalWindow {
public:
    bool MenuOpen() const { return menuOpen_; }
    // Opens menu `menu` (clamped to the menus there are) with its first enabled item chosen.
    void OpenMenu(const WindowState& window, int menu);
    void CloseMenu() { menuOpen_ = false; }

    // A key for the window, or for its menu while the menu is open. `typed` is the text the key
    // types; while TakesText holds it may be a run of several typed keys.
    void Key(const WindowState& window, int key, bool isCode, const std::string& typed);
    // Whether typed keys go straight into a field now (the menu closed, a field focused), so a
    // run of them can be inserted at once.
    bool TakesText(const WindowState& window) const;

    // Draws the window centred on the screen, and places the cursor in its focused field.
    void Draw(TerminalScreen& screen, const WindowState& window);
    // Draws the open menu under its title; call after Draw, which finds where the titles are.
    void DrawMenu(TerminalScreen& screen, const WindowState& window);

private:
    struct FieldEdit {
        bool known = false;
        std::uint64_t serial = 0;
        LineEditor editor;
    };
    struct Scroll {
        std::uint64_t serial = 0;
        int first = 0; // the first cell shown
    };

    void WindowKey(const WindowState& window, int key, bool isCode, const std::string& typed);
    void MenuKey(const WindowState& window, int key, bool isCode);
    void MoveFocus(const WindowState& window, int step);
    FieldEdit& EditOf(const WindowState& window, const ViewState& view);

    std::map<std::pair<int32, std::string>, FieldEdit> edits_;
    std::map<std::pair<int32, std::string>, Scroll> scrolls_;
    bool menuOpen_ = false;
    int menu_ = 0, menuItem_ = 0;
    std::vector<int> menuColumns_; // where each menu's title starts on screen
    int menuRow_ = 0;
};

} // namespace kit
