/*
 * Lets a person move through folders and pick one file, by a list or by a typed path. Follow
 * notices a change of panel and has Refresh load its folder into entries_. Key then either edits
 * the typed path or moves selected_, and passes choices to the PanelSession through ChooseEntry
 * and ChooseTypedPath. After each change of folder Refresh must run, since entries_ and directory_
 * are copies that the drawing and the keys work from. Key leaves scrolling to Draw, which adjusts
 * listTop_ to selected_.
 */
#include "kit/terminal/TerminalFilePanel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "kit/storage/MimeType.h"
#include "kit/storage/PanelSession.h"
#include "kit/terminal/CellText.h"
#include "kit/terminal/TerminalScreen.h"

namespace kit {
namespace {

using Look = TerminalScreen::Look;

// The panel's box is at most this wide and tall, centred on the screen.
constexpr int kWidest = 72;
constexpr int kTallest = 20;
// The rows of the box besides its list: the frame's two, the folder's, the note's and the
// bottom line's (the typed path, or the keys to press).
constexpr int kRowsBesideList = 2 * kFrame + 3;
constexpr std::string_view kFolderLabel = "Folder: ";
constexpr std::string_view kPathLabel = "Path: ";
constexpr std::string_view kEllipsis = "...";

// Where the panel goes on a screen of `rows` by `columns`: what both drawing and paging need.
struct Box {
    int top = 0, left = 0, width = 0, height = 0;

    int TextCells() const { return width - 2 * kTextInset; }
    // At least one row, even on a tiny terminal, so a page key still moves and Draw's scrolling
    // keeps the selection in range.
    int ListRows() const { return std::max(1, height - kRowsBesideList); }
};

// On 24 rows by 80 columns the box is 20 by 72, with its top at (24 - 20) / 2 = 2 and its left at
// (80 - 72) / 2 = 4.
Box BoxOn(int rows, int columns)
{
    Box box;
    box.width = std::min(columns, kWidest);
    box.height = std::min(rows, kTallest);
    box.top = std::max(0, (rows - box.height) / 2);
    box.left = std::max(0, (columns - box.width) / 2);
    return box;
}

} // namespace

void TerminalFilePanel::Follow(const std::shared_ptr<PanelSession>& panel)
{
    // Zero stands for no panel. The same id again returns early, so repeated calls keep the
    // selection and a half-typed path.
    const int32 id = panel ? panel->Id() : 0;
    if (panelId_ == id)
        return;
    panelId_ = id;
    typingPath_ = false;
    note_.clear();
    if (panel)
        Refresh(*panel);
}

void TerminalFilePanel::Refresh(PanelSession& panel)
{
    entries_.clear();
    directory_ = panel.Directory();
    const std::filesystem::path directory(directory_);
    // The root "/" has no relative part, so it gets no ".." entry; "/home" does.
    if (directory.has_relative_path())
        entries_.push_back({ "..", kDirectoryType, true });
    for (PanelEntry& entry : panel.List())
        entries_.push_back(std::move(entry));
    // The old index could lie past the end of the new list.
    selected_ = 0;
    listTop_ = 0;
}

void TerminalFilePanel::ChooseEntry(PanelSession& panel)
{
    if (entries_.empty())
        return;
    // This reference points into entries_, which Refresh clears, so nothing may read it after a
    // Refresh.
    const PanelEntry& entry = entries_[size_t(selected_)];
    const std::filesystem::path directory(directory_);
    if (entry.name == "..") {
        // Going up from "/home/ann" keeps "ann" here, lists "/home" and then selects "ann". If no
        // folder has that name, the first entry stays selected.
        const std::string left = directory.filename().string();
        panel.SetDirectory(directory.parent_path().string());
        Refresh(panel);
        // Land on the folder just left, as file browsers do.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].folder && entries_[i].name == left)
                selected_ = int(i);
        return;
    }
    const std::string path = (directory / entry.name).string();
    if (entry.folder) {
        panel.SetDirectory(path);
        Refresh(panel);
    } else {
        panel.Choose({ path });
    }
}

void TerminalFilePanel::ChooseTypedPath(PanelSession& panel)
{
    std::string typed = path_.Text();
    if (typed.empty())
        return;
    // With HOME as "/home/ann", "~/a.txt" becomes "/home/ann/a.txt". A name such as "~bob" is not
    // expanded and counts as relative.
    if (typed[0] == '~' && (typed.size() == 1 || typed[1] == '/')) {
        const char* home = std::getenv("HOME");
        typed = std::string(home ? home : "") + typed.substr(1);
    }
    std::filesystem::path path(typed);
    // Relative to the folder on show, not to the process's working directory.
    if (path.is_relative())
        path = std::filesystem::path(directory_) / path;
    // The overloads taking an error code report failures of the file system without throwing; a
    // failed check counts as false and falls through to the note.
    std::error_code error;
    path = std::filesystem::weakly_canonical(path, error);
    if (std::filesystem::is_directory(path, error)) {
        panel.SetDirectory(path.string());
        typingPath_ = false;
        note_.clear();
        Refresh(panel);
    } else if (std::filesystem::exists(path, error)) {
        panel.Choose({ path.string() });
    } else {
        // typingPath_ stays true and the text is kept, so the path can be corrected below the
        // note.
        note_ = "No such file or folder: " + path.string();
    }
}

void TerminalFilePanel::Key(PanelSession& panel, const TerminalKey& key, const TerminalScreen& screen)
{
    using Kind = TerminalKey::Kind;
    // While a path is typed it takes every key, so arrows and Enter do not reach the list. The
    // first Escape only leaves the path; a second one cancels the panel.
    if (typingPath_) {
        if (key.kind == Kind::Escape) {
            typingPath_ = false;
            note_.clear();
        } else if (key.kind == Kind::Enter) {
            ChooseTypedPath(panel);
        } else if (key.kind == Kind::Backspace && path_.Text().empty()) {
            typingPath_ = false;
        } else {
            path_.EditKey(key);
        }
        return;
    }
    const int count = int(entries_.size());
    switch (key.kind) {
    case Kind::Text:
        if (!key.IsSpace()) {
            typingPath_ = true;
            note_.clear();
            // Leaving the path does not clear path_, so the first text typed replaces whatever was
            // there. A paste arrives here as one run.
            path_.SetText(key.text);
        }
        return;
    case Kind::Escape:
        panel.Cancel();
        return;
    case Kind::Enter:
        ChooseEntry(panel);
        return;
    case Kind::Backspace:
        // Goes up by choosing "..", and does nothing at the root, where the first entry is
        // something else.
        if (count > 0 && entries_[0].name == "..") {
            selected_ = 0;
            ChooseEntry(panel);
        }
        return;
    default:
        break;
    }
    // With no entries, End or Down would set selected_ to -1.
    if (count == 0)
        return;
    switch (key.kind) {
    case Kind::Up:
        selected_ = std::max(0, selected_ - 1);
        break;
    case Kind::Down:
        selected_ = std::min(count - 1, selected_ + 1);
        break;
    case Kind::PageUp:
        selected_ = std::max(0, selected_ - BoxOn(screen.Rows(), screen.Columns()).ListRows());
        break;
    case Kind::PageDown:
        // A page is the number of rows Draw shows: 15 on a 24-row terminal. From entry 0 of 40
        // this goes to 15; of 10, it stops at 9.
        selected_ = std::min(count - 1, selected_ + BoxOn(screen.Rows(), screen.Columns()).ListRows());
        break;
    case Kind::Home:
        selected_ = 0;
        break;
    case Kind::End:
        selected_ = count - 1;
        break;
    default:
        break;
    }
}

void TerminalFilePanel::Draw(TerminalScreen& screen)
{
    const Box box = BoxOn(screen.Rows(), screen.Columns());
    const int top = box.top;
    const int left = box.left;
    const int width = box.width;
    const int inner = box.TextCells();
    const int first = left + kTextInset; // the column text starts in
    screen.DrawBox(top, left, box.height, width, screen.LookOf(Look::Frame));
    screen.Put(top, left + 2, " " + title_ + " ", width - 4, screen.LookOf(Look::Title));

    // A long folder shows its end, where the names a person knows it by are.
    std::string folder = directory_;
    const int folderCells = CellsOf(folder);
    const int label = int(kFolderLabel.size());
    // With inner at 30 and a folder of 40 cells, tail is 30 - 8 - 3 = 19: the first 21 cells are
    // skipped and "..." takes their place.
    if (folderCells > inner - label) {
        const int tail = std::max(1, inner - label - int(kEllipsis.size()));
        folder = std::string(kEllipsis) + FitCells(folder, folderCells - tail, tail);
    }
    screen.Put(top + kFrame, first, std::string(kFolderLabel) + folder, inner, A_BOLD);

    const int listRows = box.ListRows();
    const int listRow = top + kFrame + 1; // below the folder
    // Scrolls just enough to show the selection: with 15 rows and listTop_ at 0, selecting entry
    // 15 makes listTop_ 1.
    if (selected_ < listTop_)
        listTop_ = selected_;
    if (selected_ >= listTop_ + listRows)
        listTop_ = selected_ - listRows + 1;
    if (entries_.empty())
        screen.Put(listRow, first, "(nothing here to open)", inner, A_DIM);
    for (int i = 0; i < listRows && listTop_ + i < int(entries_.size()); ++i) {
        const PanelEntry& entry = entries_[size_t(listTop_ + i)];
        const std::string line = " " + entry.name + (entry.folder ? "/" : "");
        const int row = listRow + i;
        const bool chosen = listTop_ + i == selected_ && !typingPath_;
        // Filled before the name is put, or the blanks would cover it; the bar then spans the
        // whole row.
        if (chosen)
            screen.Fill(row, first, inner, screen.LookOf(Look::Selection));
        screen.Put(row, first, line, inner,
            chosen ? screen.LookOf(Look::Selection) : (entry.folder ? A_BOLD : A_NORMAL));
    }

    const int bottom = top + box.height - kFrame - 1; // the last row inside the frame
    if (!note_.empty())
        screen.Put(bottom - 1, first, note_, inner, screen.LookOf(Look::Warning));
    if (typingPath_) {
        const int field = first + int(kPathLabel.size());
        const int fieldWidth = inner - int(kPathLabel.size());
        const LineEditor::Visible shown = path_.Show(fieldWidth);
        screen.Put(bottom, first, std::string(kPathLabel), inner, A_BOLD);
        screen.Fill(bottom, field, fieldWidth, screen.LookOf(Look::Field));
        screen.Put(bottom, field, shown.text, fieldWidth, screen.LookOf(Look::Field));
        // cursorCell counts from the start of the visible part, so the field's column is added.
        screen.PlaceCursor(bottom, field + shown.cursorCell);
    } else {
        screen.Put(bottom, first, "Enter: open  Esc: cancel  type a path to go there", inner, A_DIM);
    }
}

} // namespace kit
