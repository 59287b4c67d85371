#pragma once
// The one interface between the kit and a display back end (headless, Qt, terminal).
// The kit keeps all state and runs the loops; a display shows the state it is handed and
// turns what a person does into kit events (DisplayInput.h). Exactly one display is
// installed, before the application is created.

#include <functional>
#include <memory>
#include <string>

#include "kit/display/DisplayState.h"

namespace kit {

class PanelSession;

class Display {
public:
    virtual ~Display() = default;

    // Makes `display` the current one; it must outlive every kit object. Null uninstalls.
    static void Install(Display* display);
    static Display& Current();
    static bool IsInstalled();

    // Called on the thread that calls BApplication::Run: runs `loop` (the application's
    // loop, then the closing of its windows) and returns when it has returned. A display
    // that needs the calling thread for itself runs `loop` on another thread.
    virtual void RunApplication(const std::function<void()>& loop) { loop(); }

    // The hooks below are called on kit threads, often with a window's lock held: they must
    // return quickly and never wait for a looper.

    // A window was shown or its state changed.
    virtual void WindowChanged(const WindowState& window) = 0;
    virtual void WindowClosed(int32 window) = 0;
    // An alert is up until it is answered through input::AnswerAlert, or the kit closes it.
    virtual void AlertShown(const AlertState& alert) = 0;
    virtual void AlertClosed(int32 alert) = 0;
    // A file panel is up until a person chooses or cancels through the session.
    virtual void PanelShown(const std::shared_ptr<PanelSession>& panel) = 0;
    virtual void PanelHidden(int32 panel) = 0;
    // The application's loop has ended and its windows are gone.
    virtual void ApplicationQuit() { }

    // Called on the thread that runs an outside command (kit::RunCommand), just before the
    // command starts and once it has ended; the thread waits for the command in between. A
    // display that owns the terminal hands it over and takes it back; the line mode keeps
    // the command's output apart from its own lines. They may wait for the display's own
    // thread, never for a looper. In between, the command's group may hold the terminal's
    // foreground: a display that read or set the terminal then would be stopped (SIGTTIN,
    // SIGTTOU), so it leaves the terminal alone until CommandFinished.
    virtual void CommandStarting() { }
    virtual void CommandFinished() { }

    // Whether a person answers the alerts and file panels shown here. The line mode answers
    // them itself (an alert with its Escape button, a panel by cancelling it), so a program
    // there cannot ask anyone for another file.
    virtual bool HasPerson() const { return true; }

    // Any thread, once, when the program must end at once, without its loops (memory has run
    // out): gives back what the display took from the terminal (its modes, the alternate
    // screen) without waiting for any thread or allocating. The program exits right after.
    virtual void EndAtOnce() { }

    // After RunApplication has returned: the status the program exits with, other than 0
    // when the display lost what it had to show (an answer it could not write out).
    virtual int ExitStatus() const { return 0; }

    // Any thread: a file's MIME type from its name, where the display knows one; else empty.
    virtual std::string TypeFromName(const std::string& path) const;
};

} // namespace kit
