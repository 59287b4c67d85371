/*
 * Turns keys into menu choices, focus moves, button presses and text edits, and draws the window
 * as a framed box of character cells. The window's state comes in read-only with each call, and
 * what the person does goes out through the input functions. What is kept between calls is the
 * menu's state, the edits and scroll offsets by window id and view name, and two flags. A key goes
 * to the menu while it is open, otherwise to the window and its focused field. Draw needs a blank
 * screen, and DrawMenu has to follow it, because the menu covers part of the window.
 */
#include "kit/terminal/TerminalWindow.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "kit/display/DisplayInput.h"
#include "kit/terminal/CellGeometry.h"
#include "kit/terminal/CellText.h"
#include "kit/terminal/TerminalScreen.h"

namespace kit {
namespace {

using Kind = TerminalKey::Kind;
using Look = TerminalScreen::Look;

// Zero means the item has no shortcut and gives an empty text; 'q' gives "Ctrl+Q". The cast
// matters because toupper is undefined for a negative char.
std::string MenuShortcutText(char shortcut)
{
    if (shortcut == 0)
        return {};
    return std::string("Ctrl+") + char(std::toupper(static_cast<unsigned char>(shortcut)));
}

// Only the item's side is lowered, so `letter` has to be lower case already to match. Disabled
// items count too: their shortcut stays reserved and does not become an editing key.
bool HasShortcut(const WindowState& window, char letter)
{
    for (const MenuState& menu : window.menus)
        for (const MenuItemState& item : menu.items)
            if (!item.separator && std::tolower(static_cast<unsigned char>(item.shortcut)) == letter)
                return true;
    return false;
}

// `shown` (FitCells' text for `width` cells) with "<" and ">" at the ends where text goes
// on out of sight on that side.
void DrawMarked(TerminalScreen& screen, int row, int first, int width, const std::string& shown,
    bool before, bool after, attr_t look)
{
    screen.Fill(row, first, width, look);
    // A mark takes its cell from the text, so no wide character is half covered by one.
    before = before && width > 1;
    after = after && width > 1;
    const int skip = before ? 1 : 0;
    // With width 10 and both marks, skip is 1 and cells is 8: the text takes cells 1 to 8 and the
    // marks cells 0 and 9.
    const int cells = width - skip - (after ? 1 : 0);
    // Cell n of `shown` lands in column first + n with or without a mark, so a cursor cell worked
    // out for the unmarked text needs no correction.
    screen.Put(row, first + skip, FitCells(shown, skip, cells), cells, look);
    if (before)
        screen.Put(row, first, "<", 1, look | A_REVERSE);
    if (after)
        screen.Put(row, first + width - 1, ">", 1, look | A_REVERSE);
}

} // namespace

void TerminalWindow::OpenMenu(const WindowState& window, int menu)
{
    if (window.menus.empty())
        return;
    menuOpen_ = true;
    menu_ = std::clamp(menu, 0, int(window.menus.size()) - 1);
    // Stays -1 when the menu has no item to choose; Enter then closes the menu without choosing
    // anything.
    menuItem_ = -1;
    const auto& items = window.menus[size_t(menu_)].items;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].separator && items[i].enabled) {
            menuItem_ = int(i);
            break;
        }
}

void TerminalWindow::Key(const WindowState& window, const TerminalKey& key)
{
    // Escape and then F is Alt+F at a person's pace, as Escape is Meta in a shell's editing.
    const bool afterEscape = std::exchange(afterEscape_, false);
    // The flag was cleared above, so only the key right after Escape counts. A pasted "f", or a
    // run such as "fo", is ordinary text.
    if (!menuOpen_ && afterEscape && !key.pasted && key.kind == Kind::Text && (key.text == "f" || key.text == "F")) {
        OpenMenu(window, 0);
        return;
    }
    if (menuOpen_) {
        MenuKey(window, key);
    } else {
        // Set only with the menu closed: an Escape that closes a menu does not turn the next F
        // into a command.
        afterEscape_ = key.kind == Kind::Escape;
        WindowKey(window, key);
    }
}

bool TerminalWindow::TakesText(const WindowState& window) const
{
    const ViewState* focused = window.View(window.focus);
    return !menuOpen_ && focused != nullptr && focused->kind == ViewKind::TextControl && focused->enabled;
}

// Keys not handled here, such as letters, are dropped, so typing never reaches the field behind an
// open menu.
void TerminalWindow::MenuKey(const WindowState& window, const TerminalKey& key)
{
    // The window may have lost menus since this one was opened, so the kept index is checked
    // before it is used.
    if (window.menus.empty() || size_t(menu_) >= window.menus.size()) {
        menuOpen_ = false;
        return;
    }
    const int menus = int(window.menus.size());
    const auto& items = window.menus[size_t(menu_)].items;
    // Moves to the next item that can be chosen, wrapping round: from item 0 of 4, direction -1
    // gives (0 - 1 + 4) % 4 = 3. The count of tries ends the search when every item is disabled or
    // a separator, and the choice then stays as it was.
    auto step = [&](int direction) {
        const int count = int(items.size());
        for (int tries = 0, at = menuItem_; tries < count; ++tries) {
            at = (at + direction + count) % count;
            if (!items[size_t(at)].separator && items[size_t(at)].enabled) {
                menuItem_ = at;
                return;
            }
        }
    };
    if (key.kind == Kind::Up) {
        step(-1);
    } else if (key.kind == Kind::Down) {
        step(1);
    } else if (key.kind == Kind::Left) {
        // Adding menus - 1 steps back without going negative: from menu 0 of 3, (0 + 2) % 3 = 2.
        OpenMenu(window, (menu_ + menus - 1) % menus);
    } else if (key.kind == Kind::Right) {
        OpenMenu(window, (menu_ + 1) % menus);
    } else if (key.kind == Kind::Escape || key.kind == Kind::Menu) {
        menuOpen_ = false;
    } else if (key.kind == Kind::Enter || key.IsSpace()) {
        menuOpen_ = false;
        if (menuItem_ >= 0)
            input::ChooseMenuItem(window.id, menu_, menuItem_);
    } else if (key.kind == Kind::Control) {
        // A shortcut still works with the menu open; the menu closes as it would for a click.
        menuOpen_ = false;
        // menuOpen_ has to be false before this call, because WindowKey asks TakesText, which
        // refuses while a menu is open. A Control key that no item claims can therefore still edit
        // the focused field.
        WindowKey(window, key);
    }
}

void TerminalWindow::MoveFocus(const WindowState& window, int step)
{
    std::vector<std::string> order;
    for (const ViewState& view : window.views)
        if (view.enabled && (view.kind == ViewKind::TextControl || view.kind == ViewKind::Button))
            order.push_back(view.name);
    if (order.empty())
        return;
    const auto at = std::find(order.begin(), order.end(), window.focus);
    // With no focus in the list, the index is picked so that Tab lands on the first stop and
    // BackTab on the last: of 3 stops, (-1 + 1 + 3) % 3 = 0 and (0 - 1 + 3) % 3 = 2.
    const int index = at == order.end() ? (step > 0 ? -1 : 0) : int(at - order.begin());
    const int count = int(order.size());
    input::Focus(window.id, order[size_t((index + step + count) % count)]);
}

void TerminalWindow::ScrollAnswers(const WindowState& window, int direction)
{
    // Long answers scroll by half a field, so the words on either side stay in view.
    for (const ViewState& view : window.views) {
        if (view.kind != ViewKind::TextControl || view.enabled)
            continue;
        Scroll& scroll = scrolls_[{ window.id, view.name }];
        // Half of the view's whole frame, label included, and at least 1 so that a very narrow
        // field still scrolls.
        const int page = std::max(1, CellGeometry::SpanOf(view.frame).Width() / 2);
        // A step is taken only if text remains at the new offset. With a page of 20 and 50 cells
        // of text, the offset goes 0, 20, 40 and stops there, since 60 is past the end.
        if (direction > 0 && scroll.first + page < CellsOf(view.text))
            scroll.first += page;
        else if (direction < 0)
            scroll.first = scroll.first > page ? scroll.first - page : 0;
    }
}

TerminalWindow::FieldEdit& TerminalWindow::EditOf(const WindowState& window, const ViewState& view)
{
    // The first use of a field creates its entry. Both keys and drawing come through here, so a
    // text changed by the program is taken up before it is edited or shown.
    FieldEdit& edit = edits_[{ window.id, view.name }];
    // Only the program's own changes replace what the person is typing.
    if (edit.shown.Take(view))
        edit.editor.SetText(view.text);
    return edit;
}

void TerminalWindow::WindowKey(const WindowState& window, const TerminalKey& key)
{
    switch (key.kind) {
    case Kind::Menu:
        OpenMenu(window, 0);
        return;
    case Kind::Tab:
    case Kind::BackTab:
        MoveFocus(window, key.kind == Kind::Tab ? 1 : -1);
        return;
    case Kind::Enter:
        if (const ViewState* focused = window.View(window.focus);
            focused != nullptr && focused->kind == ViewKind::TextControl && focused->enabled)
            EditOf(window, *focused).editor.Remember();
        // Enter is passed on whatever has the focus, and after Remember, which has to see the line
        // as it was typed.
        input::PressEnter(window.id);
        return;
    case Kind::Control:
        // A menu item's shortcut comes first (Ctrl+A stays About); the rest may edit a field.
        if (!TakesText(window) || HasShortcut(window, key.text[0])) {
            // With no field to edit, every Control key goes this way, whether or not a menu item
            // claims it.
            input::PressShortcut(window.id, key.text[0]);
            return;
        }
        // Leaves the switch for the editing code below, where EditKey gets the Control key.
        break;
    case Kind::PageUp:
    case Kind::PageDown:
        ScrollAnswers(window, key.kind == Kind::PageDown ? 1 : -1);
        return;
    default:
        break;
    }
    const ViewState* focused = window.View(window.focus);
    if (focused == nullptr)
        return;
    // Space presses a button only while the button has the focus; in a text field it goes on to
    // the editor as a character.
    if (focused->kind == ViewKind::Button && key.IsSpace()) {
        input::PressButton(window.id, focused->name);
        return;
    }
    if (focused->kind != ViewKind::TextControl || !focused->enabled)
        return;
    FieldEdit& edit = EditOf(window, *focused);
    // The limit counts bytes, not characters, and is tested before the editor sees the key.
    if (key.kind == Kind::Text && edit.editor.Text().size() + key.text.size() > kLongestLine) {
        // Cut where the field is full, between two characters, and the rest dropped.
        TerminalKey kept = key;
        // The min keeps the unsigned subtraction from wrapping when the program has set a text
        // already longer than the limit; room is then 0.
        std::size_t room = kLongestLine - std::min(kLongestLine, edit.editor.Text().size());
        // Backs up while the first dropped byte is a UTF-8 continuation byte. With room 2 and "aé"
        // (bytes 61 C3 A9), byte 2 is a continuation, so room becomes 1 and only "a" is kept.
        while (room > 0 && room < kept.text.size() && (static_cast<unsigned char>(kept.text[room]) & 0xC0) == 0x80)
            --room;
        kept.text.resize(room);
        // Set even when nothing fitted, so TakeCut also reports a key dropped whole.
        cut_ = true;
        if (!kept.text.empty() && edit.editor.EditKey(kept))
            edit.shown.SendEdit(window.id, focused->name, edit.editor.Text());
        return;
    }
    // Only a key that EditKey accepts is sent on. It goes through the same `shown` that EditOf
    // consults, which is how the person's own edits are told from the program's changes.
    if (edit.editor.EditKey(key))
        edit.shown.SendEdit(window.id, focused->name, edit.editor.Text());
}

TerminalWindow::Box TerminalWindow::BoxOf(const WindowState& window, int rows, int columns)
{
    Box box;
    box.innerColumns = CellGeometry::ColumnsForWidth(window.frame.Width());
    box.innerRows = CellGeometry::RowsForHeight(window.frame.Height());
    // Centres the box: 24 rows, 18 inner rows and a one-cell frame give (24 - 18 - 2) / 2 = 2. A
    // window larger than the screen starts at 0, so its title and menu bar stay in view and the
    // far edges are lost.
    box.top = std::max(0, (rows - box.innerRows - 2 * kFrame) / 2);
    box.left = std::max(0, (columns - box.innerColumns - 2 * kFrame) / 2);
    return box;
}

TerminalWindow::Place TerminalWindow::PlaceOf(const Box& box, const ViewState& view)
{
    const CellSpan span = CellGeometry::SpanOf(view.frame);
    Place place;
    if (span.row < 0 || span.row >= box.innerRows)
        return place;
    const int clientLeft = box.left + kFrame;
    const int clientRight = box.left + box.innerColumns; // the last column inside the frame
    place.row = box.top + kFrame + span.row;
    place.first = clientLeft + span.firstColumn;
    // Cuts the view at the frame. With the box at column 10 and 40 inner columns, the inside is 11
    // to 50, so a span of 35 to 45 becomes 46 to 50. A view starting past 50 ends before it begins
    // and is not shown.
    place.last = std::min(clientRight, clientLeft + span.lastColumn);
    place.shown = place.last >= place.first;
    return place;
}

std::vector<int> TerminalWindow::TitleColumns(const WindowState& window, int first)
{
    std::vector<int> columns;
    int column = first + 1;
    for (const MenuState& menu : window.menus) {
        columns.push_back(column);
        // A title takes its label and a space on each side, then one free cell. On a bar starting
        // at column 11, "File" starts at 12 and the next title at 12 + 6 + 1 = 19. DrawMenuBar and
        // DrawMenu share these columns, so the menu lines up with its title.
        column += CellsOf(" " + menu.label + " ") + 1;
    }
    return columns;
}

void TerminalWindow::Draw(TerminalScreen& screen, const WindowState& window)
{
    const Box box = BoxOf(window, screen.Rows(), screen.Columns());
    DrawFrame(screen, window, box);
    for (const ViewState& view : window.views) {
        const Place place = PlaceOf(box, view);
        if (!place.shown)
            continue;
        switch (view.kind) {
        case ViewKind::Plain:
            break;
        case ViewKind::MenuBar:
            DrawMenuBar(screen, window, place);
            break;
        case ViewKind::TextControl:
            DrawField(screen, window, view, box, place);
            break;
        case ViewKind::Button:
            DrawButton(screen, window, view, place);
            break;
        }
    }
    // Comes last so that the notice covers whatever the window drew on the bottom row.
    DrawSizeNotice(screen, window);
}

void TerminalWindow::DrawFrame(TerminalScreen& screen, const WindowState& window, const Box& box) const
{
    // The screen is blank yet: the frame alone, not a blank run for every row inside it.
    screen.DrawBorder(box.top, box.left, box.innerRows + 2 * kFrame, box.innerColumns + 2 * kFrame,
        screen.LookOf(Look::Frame));
    const std::string title = " " + window.title + " ";
    // A stretch of the frame's line stays at each end of the title, however long.
    const int titleCells = std::min(CellsOf(title), box.innerColumns - 2);
    // With 40 inner columns, a 6-cell title is moved in by 17; one of 50 cells is held to 38 and
    // moved in by 1.
    screen.Put(box.top, box.left + kFrame + std::max(0, (box.innerColumns - titleCells) / 2), title,
        titleCells, screen.LookOf(Look::Title));
}

void TerminalWindow::DrawMenuBar(TerminalScreen& screen, const WindowState& window, const Place& place) const
{
    screen.Fill(place.row, place.first, place.last - place.first + 1, screen.LookOf(Look::MenuBar));
    const std::vector<int> columns = TitleColumns(window, place.first);
    for (size_t m = 0; m < window.menus.size(); ++m) {
        // menu_ keeps its value after the menu closes, so menuOpen_ has to be tested as well.
        const bool chosen = menuOpen_ && int(m) == menu_;
        screen.Put(place.row, columns[m], " " + window.menus[m].label + " ", place.last - columns[m] + 1,
            screen.LookOf(chosen ? Look::MenuChosen : Look::MenuBar));
    }
}

void TerminalWindow::DrawField(TerminalScreen& screen, const WindowState& window, const ViewState& view,
    const Box& box, const Place& place)
{
    screen.Put(
        place.row, place.first, view.label, place.last - place.first + 1, view.enabled ? A_BOLD : A_NORMAL);
    BRect fieldFrame = view.frame;
    fieldFrame.left += view.divider;
    const int labelEnd = place.first + CellsOf(view.label);
    // The field starts at the divider, or after the label if that reaches further, so a long label
    // is not overwritten.
    const int fieldFirst = std::max(labelEnd, box.left + 1 + CellGeometry::SpanOf(fieldFrame).firstColumn);
    const int width = place.last - fieldFirst + 1;
    if (width <= 0)
        return;
    if (view.enabled) {
        FieldEdit& edit = EditOf(window, view);
        const LineEditor::Visible shown = edit.editor.Show(width);
        DrawMarked(screen, place.row, fieldFirst, width, shown.text, shown.before, shown.after,
            screen.LookOf(Look::Field));
        if (view.name == window.focus)
            screen.PlaceCursor(place.row, fieldFirst + shown.cursorCell);
        return;
    }
    // A field nobody can type into shows an answer, scrolled by PgUp and PgDn.
    Scroll& scroll = scrolls_[{ window.id, view.name }];
    // Must come before the offset is used: one left from a longer text could lie past the end of
    // the new one.
    if (scroll.shown.Take(view))
        scroll.first = 0;
    DrawMarked(screen, place.row, fieldFirst, width, FitCells(view.text, scroll.first, width), scroll.first > 0,
        CellsOf(view.text) > scroll.first + width, screen.LookOf(Look::Answer));
}


void TerminalWindow::DrawButton(
    TerminalScreen& screen, const WindowState& window, const ViewState& view, const Place& place) const
{
    const std::string label = "[ " + view.label + " ]";
    // On cells 10 to 29, an 8-cell label starts at 10 + (20 - 8) / 2 = 16; a label wider than the
    // button starts at its first cell.
    const int column = place.first + std::max(0, (place.last - place.first + 1 - CellsOf(label)) / 2);
    const bool focused = view.name == window.focus;
    attr_t look = screen.LookOf(focused ? Look::FocusedButton : Look::Button);
    if (!view.enabled)
        look = A_DIM;
    screen.Put(place.row, column, label, place.last - column + 1, look);
    if (focused)
        screen.PlaceCursor(place.row, -1); // a focused button shows no text cursor
}

void TerminalWindow::DrawSizeNotice(TerminalScreen& screen, const WindowState& window) const
{
    const int rows = screen.Rows();
    const int columns = screen.Columns();
    const int needColumns = CellGeometry::ColumnsToHold(window.minWidth) + 2 * kFrame;
    const int needRows = CellGeometry::RowsToHold(window.minHeight) + 2 * kFrame;
    if (columns >= needColumns && rows >= needRows)
        return;
    // The longest form that fits, down to the size alone.
    const std::string size = std::to_string(needColumns) + "x" + std::to_string(needRows);
    std::string notice;
    // Tried from longest to shortest. If 60x20 is needed, the first form takes 33 cells and the
    // second 24, so a 30-column screen gets the second. When none fits, the bare size is left in
    // `notice`.
    for (const std::string& form :
        { " Terminal too small: needs " + size + " ", " Too small: needs " + size + " ", "Too small: " + size,
            "Needs " + size, size }) {
        notice = form;
        if (CellsOf(form) <= columns)
            break;
    }
    screen.Fill(rows - 1, 0, columns, screen.LookOf(Look::Notice));
    screen.Put(rows - 1, 0, notice, columns, screen.LookOf(Look::Notice));
}

void TerminalWindow::DrawMenu(TerminalScreen& screen, const WindowState& window) const
{
    if (size_t(menu_) >= window.menus.size())
        return;
    // The menu drops from its title, wherever the menu bar is in the window's current layout.
    const Box box = BoxOf(window, screen.Rows(), screen.Columns());
    Place bar;
    for (const ViewState& view : window.views)
        if (view.kind == ViewKind::MenuBar) {
            bar = PlaceOf(box, view);
            break;
        }
    // Also the way out when the window has no menu bar, since `bar` then keeps its default of not
    // shown.
    if (!bar.shown)
        return;
    const MenuState& menu = window.menus[size_t(menu_)];
    int labelCells = 0, shortcutCells = 0;
    for (const MenuItemState& item : menu.items) {
        labelCells = std::max(labelCells, CellsOf(item.label));
        shortcutCells = std::max(shortcutCells, int(MenuShortcutText(item.shortcut).size()));
    }
    // An item's line: a space, the label, the gap and the shortcut, a space.
    const std::string_view gap = "   ";
    // Labels of up to 5 cells with "Ctrl+Q" give 1 + 5 + 3 + 6 + 1 = 16; without any shortcuts the
    // gap goes too, leaving 7.
    const int inner = 1 + labelCells + (shortcutCells ? int(gap.size()) + shortcutCells : 0) + 1;
    const int top = bar.row + 1; // just below the bar
    // The frame just left of the menu's title, so the items line up under it.
    const int left = TitleColumns(window, bar.first)[size_t(menu_)] - kFrame;
    const attr_t frame = screen.LookOf(Look::Frame);
    screen.DrawBox(top, left, int(menu.items.size()) + 2 * kFrame, inner + 2 * kFrame, frame);
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItemState& item = menu.items[i];
        const int row = top + kFrame + int(i);
        if (item.separator) {
            for (int column = left + kFrame; column < left + kFrame + inner; ++column)
                screen.PutSymbol(row, column, ACS_HLINE, frame);
            // The tees replace the border's own cells at both ends, joining the separator to the
            // frame.
            screen.PutSymbol(row, left, ACS_LTEE, frame);
            screen.PutSymbol(row, left + kFrame + inner, ACS_RTEE, frame);
            continue;
        }
        std::string line = " " + item.label;
        // Padding is counted in cells, not bytes, to keep labels with wide or multibyte characters
        // aligned. It cannot be negative, as labelCells is the maximum over these same items.
        line += std::string(std::size_t(labelCells - CellsOf(item.label)), ' ');
        if (shortcutCells) {
            const std::string shortcut = MenuShortcutText(item.shortcut);
            // Shortcuts are aligned on the right, and an item without one gets blanks, so the
            // selection's look spans the full line.
            line += std::string(gap) + std::string(std::size_t(shortcutCells) - shortcut.size(), ' ')
                + shortcut;
        }
        line += " ";
        attr_t look = int(i) == menuItem_ ? screen.LookOf(Look::Selection) : A_NORMAL;
        if (!item.enabled)
            look |= A_DIM;
        screen.Put(row, left + kFrame, line, inner, look);
    }
}

} // namespace kit
