#pragma once
// The full-screen terminal display on curses: the window as a framed box with its menu bar
// and controls, alerts as centred boxes over it, and the open panel as a list of the
// current folder. Keys and the cell mapping are described in docs/terminal.md.
//
// Curses is not thread-safe, so every curses call happens on the display's own thread. The
// hooks, called on kit threads, only copy the state under the display's mutex and wake that
// thread through a self-pipe, which it polls together with standard input.
//
// Implements: the main window (MainWindowOf) fitted to the terminal and drawn again when it is
// resized; its menu bar, text fields and buttons; every alert, stacked over it; the open
// panel, one file at a time; keys, shortcuts and pastes; commands, which get the terminal
// (CommandStarting/CommandFinished); the terminal given back at once when memory runs out
// (EndAtOnce), on a fatal signal and on suspend.
// Leaves out: the mouse, drops, the zoom and close boxes and moving a window (a terminal has
// none of them); other windows than the main one; choosing several files in the panel; the
// MIME database (TypeFromName answers nothing).

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/display/Display.h"
#include "kit/support/ProgramInfo.h"

namespace kit {

class WakePipe;

class TerminalDisplay : public Display {
public:
    // `program` gives the open panel its title.
    explicit TerminalDisplay(const ProgramInfo& program);
    ~TerminalDisplay() override;

    // Starts the display's thread, which opens curses; false when the terminal cannot be
    // driven (an unknown TERM, or one that cannot move its cursor). Sets the locale's
    // character set (LC_CTYPE) to the person's.
    bool Start();

    // Runs `loop` on the calling thread; once it returns, stops the display's thread and
    // gives the terminal back as it was.
    void RunApplication(const std::function<void()>& loop) override;

    void WindowChanged(const WindowState& window) override;
    void WindowClosed(int32 window) override;
    void AlertShown(const AlertState& alert) override;
    void AlertClosed(int32 alert) override;
    void PanelShown(const std::shared_ptr<PanelSession>& panel) override;
    void PanelHidden(int32 panel) override;
    // The screen is handed back to the terminal (as the shell has it) before a command runs,
    // so what it prints shows, and keys are not read meanwhile; it is drawn whole once the
    // last command has ended. CommandStarting waits for the display's thread to hand it back.
    void CommandStarting() override;
    void CommandFinished() override;
    void EndAtOnce() override;

private:
    class Session; // what the display's thread keeps, curses included

    void Stop();

    const ProgramInfo program_;
    std::unique_ptr<WakePipe> wake_;
    std::thread thread_;

    // Shared with the kit's threads, under mutex_.
    struct Shared {
        std::map<int32, WindowState> windows;
        std::map<int32, WindowState> closed; // windows as they were when they closed
        std::vector<AlertState> alerts; // oldest first
        std::shared_ptr<PanelSession> panel;
        int commands = 0; // outside commands running now
        bool handedBack = false; // the display's thread has handed the terminal back
        bool stop = false; // the display's thread is told to end, or has ended
    };
    std::mutex mutex_;
    std::condition_variable handedBack_; // handedBack or stop became true
    Shared shared_;
};

// The full-screen display, or null when standard input and output are not a terminal or
// curses cannot start there.
std::unique_ptr<Display> MakeTerminalDisplay(const ProgramInfo& program);

} // namespace kit
