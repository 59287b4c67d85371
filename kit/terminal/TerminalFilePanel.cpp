#include "TerminalFilePanel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "CellText.h"
#include "MimeType.h"
#include "PanelSession.h"
#include "TerminalScreen.h"

namespace kit {
namespace {

using Look = TerminalScreen::Look;

} // namespace

void TerminalFilePanel::Follow(const std::shared_ptr<PanelSession>& panel)
{
    const int32 id = panel ? panel->Id() : 0;
    if (panelId_ == id)
        return;
    panelId_ = id;
    typingPath_ = false;
    note_.clear();
    if (panel)
        Refresh(*panel, false);
}

void TerminalFilePanel::Refresh(PanelSession& panel, bool keepSelection)
{
    entries_.clear();
    directory_ = panel.Directory();
    const std::filesystem::path directory(directory_);
    if (directory.has_relative_path())
        entries_.push_back({ "..", kDirectoryType, true });
    for (PanelEntry& entry : panel.List())
        entries_.push_back(std::move(entry));
    if (!keepSelection) {
        selected_ = 0;
        listTop_ = 0;
    }
    selected_ = std::clamp(selected_, 0, std::max(0, int(entries_.size()) - 1));
}

void TerminalFilePanel::ChooseEntry(PanelSession& panel)
{
    if (entries_.empty())
        return;
    const PanelEntry& entry = entries_[size_t(selected_)];
    const std::filesystem::path directory(directory_);
    if (entry.name == "..") {
        const std::string left = directory.filename().string();
        panel.SetDirectory(directory.parent_path().string());
        Refresh(panel, false);
        // Land on the folder just left, as file browsers do.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].folder && entries_[i].name == left)
                selected_ = int(i);
        return;
    }
    const std::string path = (directory / entry.name).string();
    if (entry.folder) {
        panel.SetDirectory(path);
        Refresh(panel, false);
    } else {
        panel.Choose({ path });
    }
}

void TerminalFilePanel::ChooseTypedPath(PanelSession& panel)
{
    std::string typed = path_.Text();
    if (typed.empty())
        return;
    if (typed[0] == '~' && (typed.size() == 1 || typed[1] == '/')) {
        const char* home = std::getenv("HOME");
        typed = std::string(home ? home : "") + typed.substr(1);
    }
    std::filesystem::path path(typed);
    if (path.is_relative())
        path = std::filesystem::path(directory_) / path;
    std::error_code error;
    path = std::filesystem::weakly_canonical(path, error);
    if (std::filesystem::is_directory(path, error)) {
        panel.SetDirectory(path.string());
        typingPath_ = false;
        note_.clear();
        Refresh(panel, false);
    } else if (std::filesystem::exists(path, error)) {
        panel.Choose({ path.string() });
    } else {
        note_ = "No such file or folder: " + path.string();
    }
}

void TerminalFilePanel::Key(PanelSession& panel, const TerminalKey& key)
{
    using Kind = TerminalKey::Kind;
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
        if (count > 0 && entries_[0].name == "..") {
            selected_ = 0;
            ChooseEntry(panel);
        }
        return;
    default:
        break;
    }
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
        selected_ = std::max(0, selected_ - listRows_);
        break;
    case Kind::PageDown:
        selected_ = std::min(count - 1, selected_ + listRows_);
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
    const int width = std::min(screen.Columns(), 72);
    const int height = std::min(screen.Rows(), 20);
    const int top = std::max(0, (screen.Rows() - height) / 2);
    const int left = std::max(0, (screen.Columns() - width) / 2);
    screen.DrawBox(top, left, height, width, screen.LookOf(Look::Frame));
    screen.Put(top, left + 2, " Open ", width - 4, screen.LookOf(Look::Title));
    const int inner = width - 4;

    std::string folder = directory_;
    const int folderCells = CellsOf(folder);
    if (folderCells > inner - 8) {
        const int tail = std::max(1, inner - 11);
        folder = "..." + FitCells(folder, folderCells - tail, tail);
    }
    screen.Put(top + 1, left + 2, "Folder: " + folder, inner, A_BOLD);

    listRows_ = std::max(1, height - 5);
    if (selected_ < listTop_)
        listTop_ = selected_;
    if (selected_ >= listTop_ + listRows_)
        listTop_ = selected_ - listRows_ + 1;
    if (entries_.empty())
        screen.Put(top + 2, left + 2, "(nothing here to open)", inner, A_DIM);
    for (int i = 0; i < listRows_ && listTop_ + i < int(entries_.size()); ++i) {
        const PanelEntry& entry = entries_[size_t(listTop_ + i)];
        const std::string line = " " + entry.name + (entry.folder ? "/" : "");
        const int row = top + 2 + i;
        const bool chosen = listTop_ + i == selected_ && !typingPath_;
        if (chosen)
            screen.Fill(row, left + 2, inner, screen.LookOf(Look::Selection));
        screen.Put(row, left + 2, line, inner,
            chosen ? screen.LookOf(Look::Selection) : (entry.folder ? A_BOLD : A_NORMAL));
    }

    const int bottom = top + height - 2;
    if (!note_.empty())
        screen.Put(bottom - 1, left + 2, note_, inner, screen.LookOf(Look::Warning));
    if (typingPath_) {
        const std::string label = "Path: ";
        const int fieldWidth = inner - int(label.size());
        const LineEditor::Visible shown = path_.Show(fieldWidth);
        screen.Put(bottom, left + 2, label, inner, A_BOLD);
        screen.Fill(bottom, left + 2 + int(label.size()), fieldWidth, screen.LookOf(Look::Field));
        screen.Put(bottom, left + 2 + int(label.size()), shown.text, fieldWidth, screen.LookOf(Look::Field));
        screen.PlaceCursor(bottom, left + 2 + int(label.size()) + shown.cursorCell);
    } else {
        screen.Put(bottom, left + 2, "Enter: open  Esc: cancel  type a path to go there", inner, A_DIM);
    }
}

} // namespace kit
