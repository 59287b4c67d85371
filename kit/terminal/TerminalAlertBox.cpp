#include "TerminalAlertBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CellText.h"
#include "DisplayInput.h"
#include "TerminalScreen.h"

namespace kit {
namespace {

using Look = TerminalScreen::Look;

} // namespace

bool TerminalAlertBox::Key(const AlertState& alert, const TerminalKey& key)
{
    using Kind = TerminalKey::Kind;
    int& choice = choice_.try_emplace(alert.id, alert.DefaultButton()).first->second;
    const int count = int(alert.buttons.size());
    if (key.kind == Kind::Tab || key.kind == Kind::Right || key.kind == Kind::Down) {
        choice = (choice + 1) % count;
    } else if (key.kind == Kind::BackTab || key.kind == Kind::Left || key.kind == Kind::Up) {
        choice = (choice + count - 1) % count;
    } else if (key.kind == Kind::Enter || key.IsSpace()) {
        input::AnswerAlert(alert.id, choice);
        return true;
    } else if (key.kind == Kind::Escape && alert.escapeButton >= 0) {
        input::AnswerAlert(alert.id, alert.escapeButton);
        return true;
    }
    return false;
}

void TerminalAlertBox::Draw(TerminalScreen& screen, const AlertState& alert) const
{
    const int rows = screen.Rows();
    const int columns = screen.Columns();
    const bool warning = alert.type == B_WARNING_ALERT || alert.type == B_STOP_ALERT;
    const attr_t look = screen.LookOf(warning ? Look::Warning : Look::Info);
    const std::string marker = warning ? "(!) " : "(i) ";

    std::string buttons;
    for (const std::string& label : alert.buttons)
        buttons += "[ " + label + " ]  ";
    const int buttonCells = CellsOf(buttons) - 2;
    int width = std::min(columns - 4, std::max(56, buttonCells + 4));
    const int textCells = std::max(1, width - 4 - int(marker.size()));
    std::vector<std::string> lines = TerminalScreen::Wrap(alert.text, textCells);
    int longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, CellsOf(line));
    width = std::min(columns,
        std::max({ longest + int(marker.size()) + 4, buttonCells + 4, CellsOf(alert.title) + 8, 24 }));
    // The frame, the lines, a blank row and the buttons' row.
    const int height = std::min(rows, int(lines.size()) + 4);
    const int top = std::max(0, (rows - height) / 2);
    const int left = std::max(0, (columns - width) / 2);
    screen.DrawBox(top, left, height, width, look);
    const std::string title = " " + alert.title + " ";
    screen.Put(top, left + 2, title, width - 4, look);
    screen.Put(top + 1, left + 2, marker, int(marker.size()), look);
    const int shownLines = std::max(0, height - 4);
    for (int i = 0; i < shownLines; ++i)
        screen.Put(top + 1 + i, left + 2 + int(marker.size()), lines[size_t(i)], textCells, A_NORMAL);

    const auto found = choice_.find(alert.id);
    const int choice = found == choice_.end() ? alert.DefaultButton() : found->second;
    int column = left + width - 2 - buttonCells;
    const int row = top + height - 2;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const std::string label = "[ " + alert.buttons[i] + " ]";
        screen.Put(row, column, label, left + width - 1 - column,
            screen.LookOf(int(i) == choice ? Look::FocusedButton : Look::Button));
        column += CellsOf(label) + 2;
    }
}

} // namespace kit
