#pragma once
// A display that shows nothing. It keeps what a person would see (windows, alerts, the
// file panel) and lets a test act as that person: type, press keys and buttons, choose
// menu items and files, drop files, resize and close. Every action goes through the same
// kit events a real display sends; WaitIdle makes the test deterministic without sleeps.
// Actions without a window id act on the first window that is showing.
//
// Implements: every window, alert and panel the kit shows, kept as state; every input a
// display can send (typing, Enter, shortcuts, menu items, buttons, alerts answered, escaped
// and closed, panels chosen or cancelled, drops, resizes, moves, the close and zoom boxes).
// Leaves out: drawing, threads of its own (the test's thread acts), outside commands' hand-over
// (nothing to give back), the MIME database (TypeFromName answers nothing, so a file's type
// comes from its attribute or is unknown) and anything at the program's end (EndAtOnce).

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/display/Display.h"
#include "kit/display/ShownText.h"
#include "kit/storage/PanelSession.h"

namespace kit {

class HeadlessDisplay : public Display {
public:
    HeadlessDisplay() = default;

    // Display
    void WindowChanged(const WindowState& window) override;
    void WindowClosed(int32 window) override;
    void AlertShown(const AlertState& alert) override;
    void AlertClosed(int32 alert) override;
    void PanelShown(const std::shared_ptr<PanelSession>& panel) override;
    void PanelHidden(int32 panel) override;
    void ApplicationQuit() override;

    // Waits until the kit has done all it was given (an alert that is up counts as done).
    bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // What a person sees now.
    std::vector<WindowState> Windows() const;
    // The first window showing; an empty state (id 0) when there is none.
    WindowState MainWindow() const;
    // The alerts that are up, oldest first, and every alert shown so far.
    std::vector<AlertState> Alerts() const;
    std::vector<AlertState> AlertHistory() const;
    // The file panel that is up, or null.
    std::shared_ptr<PanelSession> Panel() const;
    // The last state of the window that closed most recently (id 0 when none has).
    WindowState LastClosedWindow() const;
    bool ApplicationHasQuit() const;
    // Waits until the application's loop has ended and its windows are gone.
    bool WaitForQuit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Acting as a person.
    void Type(const std::string& text); // into the focused field, after what it holds
    void Click(const std::string& view); // gives the view the focus
    void PressEnter();
    void PressShortcut(char key); // Ctrl and the key
    // False when the window has no such menu or item.
    bool ChooseMenuItem(const std::string& menu, const std::string& item);
    bool PressButton(const std::string& view);
    // On the newest alert: false when no alert is up or it has no such button / nothing
    // that Escape presses.
    bool PressAlertButton(const std::string& label);
    bool PressAlertEscape();
    bool PressAlertEnter();
    // The window manager's close request on the newest alert; false when none is up.
    bool CloseAlert();
    // In the open panel: false when no panel is up or it has no such entry.
    bool EnterFolder(const std::string& name);
    bool ChooseFile(const std::string& name);
    bool CancelPanel();
    void Drop(const std::vector<std::string>& paths);
    void PressCloseBox();
    void PressZoomBox();
    void Resize(float width, float height);
    void Move(float left, float top);

private:
    // A text field as a person sees it: the program's text it last took over, and typing.
    struct Edit {
        ShownText shown;
        std::string text;
    };
    int32 MainWindowId() const;
    std::optional<AlertState> NewestAlert() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable quitSignal_;
    std::map<int32, WindowState> windows_;
    WindowState lastClosed_;
    std::vector<AlertState> alerts_;
    std::vector<AlertState> history_;
    std::shared_ptr<PanelSession> panel_;
    std::map<std::pair<int32, std::string>, Edit> edits_;
    bool quit_ = false;
};

} // namespace kit
