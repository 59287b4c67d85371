/*
 * Plays the display's part in memory, so a test can watch the kit and act on it without a screen.
 * The kit's callbacks copy window and alert states in under one mutex, and the queries hand out
 * copies, or a shared pointer for the panel, that stay usable after the lock is gone. An action
 * works from such a snapshot: it looks up its target, lets go of the mutex, then calls the input
 * functions or the panel session. The mutex is not recursive, so a method that locks must not be
 * called while it is held.
 */
#include "kit/headless/HeadlessDisplay.h"

#include <algorithm>
#include <filesystem>

#include "kit/display/AlertBoard.h"
#include "kit/display/DisplayInput.h"
#include "kit/messaging/Activity.h"

namespace kit {

void HeadlessDisplay::WindowChanged(const WindowState& window)
{
    std::scoped_lock guard(mutex_);
    windows_[window.id] = window;
    // As a real field does: take the program's text over whenever it sets one.
    for (const ViewState& view : window.views) {
        if (view.kind != ViewKind::TextControl)
            continue;
        // The first state published for a field makes its entry, whose serial is still kNoSerial,
        // so the program's text is taken over. After Type has sent edit 7, a state with a new
        // serial but editsTaken 6 is refused and the typed text stays.
        Edit& edit = edits_[{ window.id, view.name }];
        if (edit.shown.Take(view))
            edit.text = view.text;
    }
}

void HeadlessDisplay::WindowClosed(int32 window)
{
    std::scoped_lock guard(mutex_);
    auto found = windows_.find(window);
    // An unknown id leaves the last closed window as it was.
    if (found == windows_.end())
        return;
    lastClosed_ = found->second;
    windows_.erase(found);
}

void HeadlessDisplay::AlertShown(const AlertState& alert)
{
    std::scoped_lock guard(mutex_);
    // The first list shrinks again in AlertClosed; the history only grows, so a test can still see
    // an alert that has been answered.
    alerts_.push_back(alert);
    history_.push_back(alert);
}

void HeadlessDisplay::AlertClosed(int32 alert)
{
    std::scoped_lock guard(mutex_);
    alerts_.erase(
        std::remove_if(alerts_.begin(), alerts_.end(), [&](const AlertState& a) { return a.id == alert; }),
        alerts_.end());
}

void HeadlessDisplay::PanelShown(const std::shared_ptr<PanelSession>& panel)
{
    std::scoped_lock guard(mutex_);
    panel_ = panel;
}

void HeadlessDisplay::PanelHidden(int32 panel)
{
    std::scoped_lock guard(mutex_);
    // The id is compared so that hiding an earlier panel does not take away one shown since.
    if (panel_ && panel_->Id() == panel)
        panel_.reset();
}

void HeadlessDisplay::ApplicationQuit()
{
    {
        // Set under the mutex, so a waiter cannot miss the change between testing the flag and
        // going to sleep.
        std::scoped_lock guard(mutex_);
        quit_ = true;
    }
    quitSignal_.notify_all();
}

bool HeadlessDisplay::WaitForQuit(std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(mutex_);
    // Testing the flag makes this return at once when the quit came first, and sleep on after a
    // spurious wake-up; false means the time ran out.
    return quitSignal_.wait_for(guard, timeout, [this] { return quit_; });
}

WindowState HeadlessDisplay::LastClosedWindow() const
{
    std::scoped_lock guard(mutex_);
    return lastClosed_;
}

bool HeadlessDisplay::WaitIdle(std::chrono::milliseconds timeout) const
{
    // The mutex is not held here, so callbacks can still store their state while the test waits.
    return Activity::WaitIdle(timeout);
}

std::vector<WindowState> HeadlessDisplay::Windows() const
{
    std::scoped_lock guard(mutex_);
    std::vector<WindowState> windows;
    for (const auto& [id, window] : windows_)
        if (window.visible)
            windows.push_back(window);
    return windows;
}

WindowState HeadlessDisplay::MainWindow() const
{
    std::scoped_lock guard(mutex_);
    const WindowState* window = MainWindowOf(windows_);
    // The pointer leads into the map, so the state is copied before the lock ends.
    return window ? *window : WindowState();
}

int32 HeadlessDisplay::MainWindowId() const
{
    // With no window showing this is 0, and callers such as Click, Drop and Resize pass it on as
    // it is.
    return MainWindow().id;
}

std::vector<AlertState> HeadlessDisplay::Alerts() const
{
    std::scoped_lock guard(mutex_);
    return alerts_;
}

std::vector<AlertState> HeadlessDisplay::AlertHistory() const
{
    std::scoped_lock guard(mutex_);
    return history_;
}

std::shared_ptr<PanelSession> HeadlessDisplay::Panel() const
{
    std::scoped_lock guard(mutex_);
    return panel_;
}

bool HeadlessDisplay::ApplicationHasQuit() const
{
    std::scoped_lock guard(mutex_);
    return quit_;
}

void HeadlessDisplay::Type(const std::string& text)
{
    const WindowState window = MainWindow();
    // Points into the local snapshot, which therefore has to live until the edit is sent.
    const ViewState* field = window.View(window.focus);
    if (field == nullptr || field->kind != ViewKind::TextControl || !field->enabled)
        return;
    std::string edited;
    ShownText::Stamp stamp {};
    {
        std::scoped_lock guard(mutex_);
        Edit& edit = edits_[{ window.id, field->name }];
        // Builds on the display's own text, not the snapshot's, which may lag behind: typing "ab"
        // and then "c" at once reports "abc" the second time. The stamp is taken under the same
        // lock, so its number belongs to this text.
        edit.text += text;
        edited = edit.text;
        stamp = edit.shown.NextEdit();
    }
    input::EditText(window.id, field->name, edited, stamp.base, stamp.edit);
}

void HeadlessDisplay::Click(const std::string& view)
{
    input::Focus(MainWindowId(), view);
}

void HeadlessDisplay::PressEnter()
{
    input::PressEnter(MainWindowId());
}

void HeadlessDisplay::PressShortcut(char key)
{
    input::PressShortcut(MainWindowId(), key);
}

bool HeadlessDisplay::ChooseMenuItem(const std::string& menu, const std::string& item)
{
    const WindowState window = MainWindow();
    for (size_t m = 0; m < window.menus.size(); ++m) {
        // Labels may repeat: when this menu lacks the item, a later one with the same label is
        // searched too.
        if (window.menus[m].label != menu)
            continue;
        const auto& items = window.menus[m].items;
        for (size_t i = 0; i < items.size(); ++i)
            if (!items[i].separator && items[i].label == item) {
                // Positions count separators: in Open, separator, Quit, choosing Quit sends 2.
                input::ChooseMenuItem(window.id, int(m), int(i));
                return true;
            }
    }
    return false;
}

bool HeadlessDisplay::PressButton(const std::string& view)
{
    const WindowState window = MainWindow();
    const ViewState* button = window.View(view);
    if (button == nullptr || button->kind != ViewKind::Button)
        return false;
    input::PressButton(window.id, view);
    // True says that the press was sent; whether the button is enabled is not looked at.
    return true;
}

std::optional<AlertState> HeadlessDisplay::NewestAlert() const
{
    std::scoped_lock guard(mutex_);
    if (alerts_.empty())
        return std::nullopt;
    return alerts_.back();
}

bool HeadlessDisplay::PressAlertButton(const std::string& label)
{
    std::optional<AlertState> alert = NewestAlert();
    if (!alert)
        return false;
    auto found = std::find(alert->buttons.begin(), alert->buttons.end(), label);
    if (found == alert->buttons.end())
        return false;
    // The answer is the label's position: with Cancel and Save, pressing Save answers 1. Of equal
    // labels the first counts.
    input::AnswerAlert(alert->id, int32(found - alert->buttons.begin()));
    return true;
}

bool HeadlessDisplay::PressAlertEscape()
{
    std::optional<AlertState> alert = NewestAlert();
    // A negative answer means that Escape presses nothing on this alert.
    if (!alert || AlertBoard::EscapeAnswer(*alert) < 0)
        return false;
    input::EscapeAlert(alert->id);
    return true;
}

bool HeadlessDisplay::CloseAlert()
{
    std::optional<AlertState> alert = NewestAlert();
    if (!alert)
        return false;
    input::CloseAlert(alert->id);
    return true;
}

bool HeadlessDisplay::PressAlertEnter()
{
    std::optional<AlertState> alert = NewestAlert();
    if (!alert)
        return false;
    input::AnswerAlert(alert->id, alert->DefaultButton());
    return true;
}

bool HeadlessDisplay::EnterFolder(const std::string& name)
{
    std::shared_ptr<PanelSession> panel = Panel();
    if (!panel)
        return false;
    // Handled before the listing is searched, so it needs no entry of that name; from /a/b it goes
    // to /a.
    if (name == "..")
        return panel->SetDirectory(std::filesystem::path(panel->Directory()).parent_path().string());
    for (const PanelEntry& entry : panel->List())
        if (entry.folder && entry.name == name)
            return panel->SetDirectory((std::filesystem::path(panel->Directory()) / name).string());
    return false;
}

bool HeadlessDisplay::ChooseFile(const std::string& name)
{
    std::shared_ptr<PanelSession> panel = Panel();
    if (!panel)
        return false;
    for (const PanelEntry& entry : panel->List())
        if (!entry.folder && entry.name == name) {
            // Entries carry bare names, so the folder is put in front; the session takes a list,
            // here of one path.
            panel->Choose({ (std::filesystem::path(panel->Directory()) / name).string() });
            return true;
        }
    return false;
}

bool HeadlessDisplay::CancelPanel()
{
    std::shared_ptr<PanelSession> panel = Panel();
    if (!panel)
        return false;
    panel->Cancel();
    return true;
}

void HeadlessDisplay::Drop(const std::vector<std::string>& paths)
{
    input::DropFiles(MainWindowId(), paths);
}

void HeadlessDisplay::PressCloseBox()
{
    input::PressCloseBox(MainWindowId());
}

void HeadlessDisplay::PressZoomBox()
{
    input::PressZoomBox(MainWindowId());
}

void HeadlessDisplay::Resize(float width, float height)
{
    input::ResizeWindow(MainWindowId(), width, height);
}

void HeadlessDisplay::Move(float left, float top)
{
    input::MoveWindow(MainWindowId(), left, top);
}

} // namespace kit
