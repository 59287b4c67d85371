#include "TerminalWindow.h"

#include <algorithm>
#include <cctype>

#include "CellGeometry.h"
#include "CellText.h"
#include "DisplayInput.h"
#include "TerminalScreen.h"

namespace kit {
namespace {

using Look = TerminalScreen::Look;

std::string MenuShortcutText(char shortcut)
{
    if (shortcut == 0)
        return {};
    return std::string("Ctrl+") + char(std::toupper(static_cast<unsigned char>(shortcut)));
}

} // namespace

void TerminalWindow::OpenMenu(const WindowState& window, int menu)
{
    if (window.menus.empty())
        return;
    menuOpen_ = true;
    menu_ = std::clamp(menu, 0, int(window.menus.size()) - 1);
    menuItem_ = -1;
    const auto& items = window.menus[size_t(menu_)].items;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].separator && items[i].enabled) {
            menuItem_ = int(i);
            break;
        }
}

void TerminalWindow::Key(const WindowState& window, int key, bool isCode, const std::string& typed)
{
    if (menuOpen_)
        MenuKey(window, key, isCode);
    else
        WindowKey(window, key, isCode, typed);
}

bool TerminalWindow::TakesText(const WindowState& window) const
{
    const ViewState* focused = window.View(window.focus);
    return !menuOpen_ && focused != nullptr && focused->kind == ViewKind::TextControl && focused->enabled;
}

void TerminalWindow::MenuKey(const WindowState& window, int key, bool isCode)
{
    if (window.menus.empty() || size_t(menu_) >= window.menus.size()) {
        menuOpen_ = false;
        return;
    }
    const auto& items = window.menus[size_t(menu_)].items;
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
    if (isCode) {
        switch (key) {
        case KEY_UP:
            step(-1);
            return;
        case KEY_DOWN:
            step(1);
            return;
        case KEY_LEFT:
            OpenMenu(window, (menu_ + int(window.menus.size()) - 1) % int(window.menus.size()));
            return;
        case KEY_RIGHT:
            OpenMenu(window, (menu_ + 1) % int(window.menus.size()));
            return;
        case KEY_ENTER:
            break;
        default:
            if (key == KEY_F(10))
                menuOpen_ = false;
            return;
        }
    }
    if (key == TerminalScreen::kEscape) {
        menuOpen_ = false;
        return;
    }
    if (key == KEY_ENTER || key == '\r' || key == '\n' || key == ' ') {
        menuOpen_ = false;
        if (menuItem_ >= 0)
            input::ChooseMenuItem(window.id, menu_, menuItem_);
        return;
    }
    if (!isCode && key > 0 && key < 27) {
        // A shortcut still works with the menu open; the menu closes as it would for a click.
        menuOpen_ = false;
        WindowKey(window, key, false, {});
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
    const int index = at == order.end() ? (step > 0 ? -1 : 0) : int(at - order.begin());
    const int count = int(order.size());
    input::Focus(window.id, order[size_t((index + step + count) % count)]);
}

TerminalWindow::FieldEdit& TerminalWindow::EditOf(const WindowState& window, const ViewState& view)
{
    FieldEdit& edit = edits_[{ window.id, view.name }];
    // Only the program's own changes replace what the person is typing.
    if (!edit.known || edit.serial != view.textSerial) {
        edit.known = true;
        edit.serial = view.textSerial;
        edit.editor.SetText(view.text);
    }
    return edit;
}

void TerminalWindow::WindowKey(const WindowState& window, int key, bool isCode, const std::string& typed)
{
    if (isCode && key == KEY_F(10)) {
        OpenMenu(window, 0);
        return;
    }
    if (key == '\t' || (isCode && key == KEY_BTAB)) {
        MoveFocus(window, key == '\t' ? 1 : -1);
        return;
    }
    if (key == '\r' || key == '\n' || (isCode && key == KEY_ENTER)) {
        input::PressEnter(window.id);
        return;
    }
    if (!isCode && key > 0 && key < 27 && key != TerminalScreen::Ctrl('H')) {
        input::PressShortcut(window.id, char('a' + key - 1));
        return;
    }
    if (isCode && (key == KEY_NPAGE || key == KEY_PPAGE)) {
        // Long answers scroll by half a field, so the words on either side stay in view.
        for (const ViewState& view : window.views) {
            if (view.kind != ViewKind::TextControl || view.enabled)
                continue;
            Scroll& scroll = scrolls_[{ window.id, view.name }];
            const int page = std::max(1, CellGeometry::SpanOf(view.frame).Width() / 2);
            if (key == KEY_NPAGE && scroll.first + page < CellsOf(view.text))
                scroll.first += page;
            else if (key == KEY_PPAGE)
                scroll.first = scroll.first > page ? scroll.first - page : 0;
        }
        return;
    }
    const ViewState* focused = window.View(window.focus);
    if (focused == nullptr)
        return;
    if (focused->kind == ViewKind::Button && key == ' ' && !isCode) {
        input::PressButton(window.id, focused->name);
        return;
    }
    if (focused->kind != ViewKind::TextControl || !focused->enabled)
        return;
    FieldEdit& edit = EditOf(window, *focused);
    if (TerminalScreen::EditKey(edit.editor, key, isCode, typed))
        input::EditText(window.id, focused->name, edit.editor.Text(), edit.serial);
}

void TerminalWindow::Draw(TerminalScreen& screen, const WindowState& window)
{
    const int rows = screen.Rows();
    const int columns = screen.Columns();
    const int innerColumns = CellGeometry::ColumnsForWidth(window.frame.Width());
    const int innerRows = CellGeometry::RowsForHeight(window.frame.Height());
    const int top = std::max(0, (rows - innerRows - 2) / 2);
    const int left = std::max(0, (columns - innerColumns - 2) / 2);
    screen.DrawBox(top, left, innerRows + 2, innerColumns + 2, screen.LookOf(Look::Frame));
    const std::string title = " " + window.title + " ";
    const int titleCells = std::min(CellsOf(title), innerColumns - 2);
    screen.Put(top, left + 1 + std::max(0, (innerColumns - titleCells) / 2), title, titleCells,
        screen.LookOf(Look::Title));

    const int clientTop = top + 1;
    const int clientLeft = left + 1;
    const int clientRight = left + innerColumns; // the last column inside the frame
    menuColumns_.clear();
    for (const ViewState& view : window.views) {
        const CellSpan span = CellGeometry::SpanOf(view.frame);
        if (span.row < 0 || span.row >= innerRows)
            continue;
        const int row = clientTop + span.row;
        const int first = clientLeft + span.firstColumn;
        const int last = std::min(clientRight, clientLeft + span.lastColumn);
        if (last < first)
            continue;
        switch (view.kind) {
        case ViewKind::Plain:
            break;
        case ViewKind::MenuBar: {
            screen.Fill(row, first, last - first + 1, screen.LookOf(Look::MenuBar));
            menuRow_ = row;
            int column = first + 1;
            for (size_t m = 0; m < window.menus.size(); ++m) {
                const std::string label = " " + window.menus[m].label + " ";
                menuColumns_.push_back(column);
                const bool chosen = menuOpen_ && int(m) == menu_;
                screen.Put(row, column, label, last - column + 1,
                    screen.LookOf(chosen ? Look::MenuChosen : Look::MenuBar));
                column += CellsOf(label) + 1;
            }
            break;
        }
        case ViewKind::TextControl: {
            screen.Put(row, first, view.label, last - first + 1, view.enabled ? A_BOLD : A_NORMAL);
            BRect fieldFrame = view.frame;
            fieldFrame.left += view.divider;
            const int labelEnd = first + CellsOf(view.label);
            const int fieldFirst
                = std::max(labelEnd, clientLeft + CellGeometry::SpanOf(fieldFrame).firstColumn);
            const int width = last - fieldFirst + 1;
            if (width <= 0)
                break;
            if (view.enabled) {
                FieldEdit& edit = EditOf(window, view);
                const LineEditor::Visible shown = edit.editor.Show(width);
                screen.Fill(row, fieldFirst, width, screen.LookOf(Look::Field));
                screen.Put(row, fieldFirst, shown.text, width, screen.LookOf(Look::Field));
                if (view.name == window.focus)
                    screen.PlaceCursor(row, fieldFirst + shown.cursorCell);
            } else {
                Scroll& scroll = scrolls_[{ window.id, view.name }];
                if (scroll.serial != view.textSerial) {
                    scroll.serial = view.textSerial;
                    scroll.first = 0;
                }
                const int length = CellsOf(view.text);
                screen.Fill(row, fieldFirst, width, screen.LookOf(Look::Answer));
                screen.Put(row, fieldFirst, FitCells(view.text, scroll.first, width), width,
                    screen.LookOf(Look::Answer));
                // Arrows at the ends say there is more, and PgUp/PgDn show it.
                if (scroll.first > 0)
                    screen.Put(row, fieldFirst, "<", 1, screen.LookOf(Look::Answer) | A_REVERSE);
                if (length > scroll.first + width)
                    screen.Put(row, last, ">", 1, screen.LookOf(Look::Answer) | A_REVERSE);
            }
            break;
        }
        case ViewKind::Button: {
            const std::string label = "[ " + view.label + " ]";
            const int cells = CellsOf(label);
            const int column = first + std::max(0, (last - first + 1 - cells) / 2);
            const bool focused = view.name == window.focus;
            attr_t look = screen.LookOf(focused ? Look::FocusedButton : Look::Button);
            if (!view.enabled)
                look = A_DIM;
            screen.Put(row, column, label, last - column + 1, look);
            if (focused)
                screen.PlaceCursor(row, -1); // a focused button shows no text cursor
            break;
        }
        }
    }

    const int needColumns = CellGeometry::ColumnsToHold(window.minWidth) + 2;
    const int needRows = CellGeometry::RowsToHold(window.minHeight) + 2;
    if (columns < needColumns || rows < needRows) {
        const std::string notice = " Terminal too small: Vurl needs " + std::to_string(needColumns) + "x"
            + std::to_string(needRows) + " ";
        screen.Fill(rows - 1, 0, columns, screen.LookOf(Look::Notice));
        screen.Put(rows - 1, 0, notice, columns, screen.LookOf(Look::Notice));
    }
}

void TerminalWindow::DrawMenu(TerminalScreen& screen, const WindowState& window)
{
    if (size_t(menu_) >= window.menus.size() || size_t(menu_) >= menuColumns_.size())
        return;
    const MenuState& menu = window.menus[size_t(menu_)];
    int labelCells = 0, shortcutCells = 0;
    for (const MenuItemState& item : menu.items) {
        labelCells = std::max(labelCells, CellsOf(item.label));
        shortcutCells = std::max(shortcutCells, int(MenuShortcutText(item.shortcut).size()));
    }
    const int inner = labelCells + (shortcutCells ? shortcutCells + 3 : 0) + 2;
    const int top = menuRow_ + 1;
    const int left = menuColumns_[size_t(menu_)] - 1;
    const attr_t frame = screen.LookOf(Look::Frame);
    screen.DrawBox(top, left, int(menu.items.size()) + 2, inner + 2, frame);
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItemState& item = menu.items[i];
        const int row = top + 1 + int(i);
        if (item.separator) {
            for (int column = left + 1; column <= left + inner; ++column)
                screen.PutSymbol(row, column, ACS_HLINE, frame);
            screen.PutSymbol(row, left, ACS_LTEE, frame);
            screen.PutSymbol(row, left + inner + 1, ACS_RTEE, frame);
            continue;
        }
        std::string line = " " + item.label;
        line += std::string(std::size_t(labelCells - CellsOf(item.label)), ' ');
        if (shortcutCells) {
            const std::string shortcut = MenuShortcutText(item.shortcut);
            line += "   " + std::string(std::size_t(shortcutCells) - shortcut.size(), ' ') + shortcut;
        }
        line += " ";
        attr_t look = int(i) == menuItem_ ? screen.LookOf(Look::Selection) : A_NORMAL;
        if (!item.enabled)
            look |= A_DIM;
        screen.Put(row, left + 1, line, inner, look);
    }
}

} // namespace kit
