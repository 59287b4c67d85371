#pragma once
// The desktop display: every kit window, alert and file panel as Qt 6 widgets. Qt's GUI
// runs on the thread that calls RunApplication; the kit's hooks copy their state and hand
// it to that thread. No Qt header is included here, so the rest of the program needs none.
//
// Implements: every window as a top-level widget with its menu bar, fields and buttons; alerts
// as window-modal dialogs; the panel as Qt's own file dialog, several files at once where the
// session allows; keys, the mouse, drops, resizing, moving and the close and zoom boxes; the
// person's font and theme; screen readers; the program's name, desktop id and icon
// (ProgramInfo); a file's type from Qt's MIME database (TypeFromName).
// Leaves out: the outside commands' hand-over (no terminal is held, so CommandStarting and
// CommandFinished do nothing) and EndAtOnce (nothing to give back).

#include <functional>
#include <memory>
#include <string>

#include "kit/display/Display.h"
#include "kit/support/ProgramInfo.h"

class QApplication;
class QObject;

namespace kit {

class QtTaskQueue;
class QtWindow;

// The Qt display presenting `program` (its names, icon and panel), or null when no desktop
// display can be reached (no X server or Wayland compositor answers, or Qt has no plugin for
// it). Call on the main thread, once.
std::unique_ptr<Display> MakeQtDisplay(int& argc, char** argv, const ProgramInfo& program);

class QtDisplay final : public Display {
public:
    // Creates the QApplication on the calling thread, which must later call RunApplication.
    // `platform` is the Qt platform plugin to use ("xcb", "wayland", "offscreen").
    QtDisplay(int& argc, char** argv, const std::string& platform, const ProgramInfo& program);
    ~QtDisplay() override;
    QtDisplay(const QtDisplay&) = delete;
    QtDisplay& operator=(const QtDisplay&) = delete;

    // Runs `loop` on a thread of its own and Qt's event loop on the calling thread, until
    // `loop` returns.
    void RunApplication(const std::function<void()>& loop) override;

    void WindowChanged(const WindowState& window) override;
    void WindowClosed(int32 window) override;
    void AlertShown(const AlertState& alert) override;
    void AlertClosed(int32 alert) override;
    void PanelShown(const std::shared_ptr<PanelSession>& panel) override;
    void PanelHidden(int32 panel) override;

    // The type Qt's MIME database gives for the name's extension; empty when it knows none.
    std::string TypeFromName(const std::string& path) const override;

private:
    // Any thread: runs `task` on the GUI thread, after every task handed over before it.
    void OnGuiThread(std::function<void()> task);
    // GUI thread: the window an alert or a panel belongs to (the first one shown), or null.
    QtWindow* OwnerWindow() const;

    struct Shown; // what is on screen, by kit id; GUI thread only

    const ProgramInfo program_;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QtTaskQueue> context_; // lives on the GUI thread; runs the handed-over tasks
    std::unique_ptr<Shown> shown_;
};

} // namespace kit
