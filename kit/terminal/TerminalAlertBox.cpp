#include "kit/terminal/TerminalAlertBox.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kit/display/AlertBoard.h"
#include "kit/display/DisplayInput.h"
#include "kit/terminal/CellText.h"
#include "kit/terminal/TerminalScreen.h"

namespace kit {
namespace {

using Look = TerminalScreen::Look;

// An alert is this wide unless its buttons or its title need more, or the screen has less;
// never narrower than kNarrowest, the screen allowing.
constexpr int kUsualWidth = 56;
constexpr int kNarrowest = 24;
// While its text is wrapped, an alert leaves this many columns of the screen on each side.
constexpr int kScreenMargin = 2;
// The cells a title needs besides its own: its spaces, the insets and a stretch of the frame's
// line on each side.
constexpr int kTitleRoom = 8;
// The rows besides the text: the frame's, a blank row and the buttons' row.
constexpr int kRowsBesideText = 2 * kFrame + 2;
constexpr std::string_view kButtonGap = "  ";

// Where an alert's parts go on a screen of `rows` by `columns`: what both drawing and
// scrolling need.
struct Layout {
    std::string marker;
    std::vector<std::string> lines; // the text, wrapped
    int buttonCells = 0;
    int textCells = 0;
    int width = 0;
    int height = 0;
    int top = 0;
    int left = 0;
    int shownLines = 0; // text rows: all the lines, or as many as the screen holds

    // The first line to show when `wanted` is asked for: the last page at most.
    int FirstLine(int wanted) const
    {
        return std::clamp(wanted, 0, std::max(0, int(lines.size()) - shownLines));
    }
};

Layout LayOut(const AlertState& alert, int rows, int columns)
{
    Layout layout;
    const bool warning = alert.type == B_WARNING_ALERT || alert.type == B_STOP_ALERT;
    layout.marker = warning ? "(!) " : "(i) ";
    std::string buttons;
    for (const std::string& label : alert.buttons)
        buttons += "[ " + label + " ]" + std::string(kButtonGap);
    layout.buttonCells = CellsOf(buttons) - int(kButtonGap.size());
    const int markerCells = int(layout.marker.size());
    const int insets = 2 * kTextInset;
    int width = std::min(columns - 2 * kScreenMargin, std::max(kUsualWidth, layout.buttonCells + insets));
    layout.textCells = std::max(1, width - insets - markerCells);
    layout.lines = Wrap(alert.text, layout.textCells);
    int longest = 0;
    for (const std::string& line : layout.lines)
        longest = std::max(longest, CellsOf(line));
    layout.width = std::min(columns,
        std::max({ longest + markerCells + insets, layout.buttonCells + insets,
            CellsOf(alert.title) + kTitleRoom, kNarrowest }));
    layout.height = std::min(rows, int(layout.lines.size()) + kRowsBesideText);
    layout.top = std::max(0, (rows - layout.height) / 2);
    layout.left = std::max(0, (columns - layout.width) / 2);
    layout.shownLines = std::max(0, layout.height - kRowsBesideText);
    return layout;
}

} // namespace

bool TerminalAlertBox::Key(const AlertState& alert, const TerminalKey& key, const TerminalScreen& screen)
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
    } else if (key.kind == Kind::Escape && AlertBoard::EscapeAnswer(alert) >= 0) {
        input::EscapeAlert(alert.id);
        return true;
    } else if (key.kind == Kind::PageDown || key.kind == Kind::PageUp) {
        const Layout layout = LayOut(alert, screen.Rows(), screen.Columns());
        int& first = firstLine_[alert.id];
        // A page less one line, so the reader keeps their place.
        const int step = std::max(1, layout.shownLines - 1);
        first = layout.FirstLine(layout.FirstLine(first) + (key.kind == Kind::PageDown ? step : -step));
    }
    return false;
}

void TerminalAlertBox::Draw(TerminalScreen& screen, const AlertState& alert) const
{
    const Layout layout = LayOut(alert, screen.Rows(), screen.Columns());
    const bool warning = alert.type == B_WARNING_ALERT || alert.type == B_STOP_ALERT;
    const attr_t look = screen.LookOf(warning ? Look::Warning : Look::Info);
    const int top = layout.top;
    const int left = layout.left;
    const int width = layout.width;
    const int height = layout.height;
    const int buttonCells = layout.buttonCells;
    const int markerCells = int(layout.marker.size());
    const int buttonRow = top + height - kFrame - 1; // the last row inside the frame
    screen.DrawBox(top, left, height, width, look);
    const std::string title = " " + alert.title + " ";
    const int first = left + kTextInset; // the column text starts in
    screen.Put(top, first, title, width - 2 * kTextInset, look);
    screen.Put(top + kFrame, first, layout.marker, markerCells, look);
    const auto scrolled = firstLine_.find(alert.id);
    const int shownFirst = layout.FirstLine(scrolled == firstLine_.end() ? 0 : scrolled->second);
    for (int i = 0; i < layout.shownLines; ++i)
        screen.Put(top + kFrame + i, first + markerCells, layout.lines[size_t(shownFirst + i)],
            layout.textCells, A_NORMAL);
    const int total = int(layout.lines.size());
    if (layout.shownLines > 0 && total > layout.shownLines) {
        // Where the reader is, on the blank row above the buttons, so no line goes unseen.
        const std::string where = "PgUp/PgDn: lines " + std::to_string(shownFirst + 1) + "-"
            + std::to_string(shownFirst + layout.shownLines) + " of " + std::to_string(total);
        screen.Put(buttonRow - 1, first + markerCells, where, layout.textCells, look);
    }

    const auto found = choice_.find(alert.id);
    const int choice = found == choice_.end() ? alert.DefaultButton() : found->second;
    int column = left + width - kTextInset - buttonCells;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const std::string label = "[ " + alert.buttons[i] + " ]";
        screen.Put(buttonRow, column, label, left + width - kFrame - column,
            screen.LookOf(int(i) == choice ? Look::FocusedButton : Look::Button));
        column += CellsOf(label) + int(kButtonGap.size());
    }
}

} // namespace kit
