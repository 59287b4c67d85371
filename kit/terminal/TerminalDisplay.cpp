#include "kit/terminal/TerminalDisplay.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <tuple>
#include <utility>
#include <unistd.h>

#include <curses.h>

#include "kit/display/AlertBoard.h"
#include "kit/display/Command.h"
#include "kit/display/DisplayInput.h"
#include "kit/messaging/Activity.h"
#include "kit/messaging/WakePipe.h"
#include "kit/storage/PanelSession.h"
#include "kit/terminal/CellGeometry.h"
#include "kit/terminal/CellText.h"
#include "kit/terminal/TerminalAlertBox.h"
#include "kit/terminal/TerminalFilePanel.h"
#include "kit/terminal/TerminalProbe.h"
#include "kit/terminal/TerminalScreen.h"
#include "kit/terminal/TerminalWindow.h"

namespace kit {
namespace {

// Signals only count and wake the display's thread, which acts on them. A handler may run
// on any thread, so the counts are atomics (lock-free, so safe in a handler too).
std::atomic<const WakePipe*> signalWake { nullptr };
std::atomic<int> quitSignals { 0 };
std::atomic<int> resizeSignals { 0 };
std::atomic<int> suspendSignals { 0 };
std::atomic<int> endingSignal { 0 }; // the first quit signal, which the program ends by
static_assert(std::atomic<int>::is_always_lock_free);
bool stopsIgnored = false; // SIGTSTP was ignored when we started, so nothing stops us

void OnQuitSignal(int signal)
{
    SignalCommands(signal); // a command the window waits for would hold the quit up
    int none = 0;
    endingSignal.compare_exchange_strong(none, signal);
    ++quitSignals;
    if (const WakePipe* wake = signalWake.load())
        wake->Wake();
}

void OnResizeSignal(int)
{
    ++resizeSignals;
    if (const WakePipe* wake = signalWake.load())
        wake->Wake();
}

void OnSuspendSignal(int)
{
    ++suspendSignals;
    if (const WakePipe* wake = signalWake.load())
        wake->Wake();
}

constexpr int kQuitSignals[] = { SIGINT, SIGTERM, SIGHUP };

// Every other signal whose default ends the program: each gives the terminal back first, then
// ends it as it would have (a core where it would have dumped one).
constexpr int kFatalSignals[] = { SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
    SIGPOLL, SIGSYS, SIGTRAP, SIGPIPE, SIGSTKFLT, SIGPWR, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL };
bool fatalHandled[std::size(kFatalSignals)] = {};

void OnFatalSignal(int signal)
{
    SignalCommands(signal);
    TerminalScreen::RestoreForSignal();
    // The default action once the handler returns: a fault repeats and ends us there, any
    // other signal is raised again, unblocked now that the handler is done with it.
    std::signal(signal, SIG_DFL);
    if (signal != SIGSEGV && signal != SIGBUS && signal != SIGFPE && signal != SIGILL)
        raise(signal);
}
// How each quit signal was handled before us, given back when the display stops.
struct sigaction beforeUs[std::size(kQuitSignals)];

// Ends the program the way `signal` would have, so its parent sees the signal (128 + N in a
// shell): the terminal must have been given back already.
[[noreturn]] void EndBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    std::_Exit(128 + signal); // not reached: the default action of each quit signal ends us
}

void RestoreSignals()
{
    signalWake = nullptr;
    for (size_t i = 0; i < std::size(kQuitSignals); ++i)
        sigaction(kQuitSignals[i], &beforeUs[i], nullptr);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (std::exchange(fatalHandled[i], false))
            std::signal(kFatalSignals[i], SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
    if (!stopsIgnored)
        std::signal(SIGTSTP, SIG_DFL);
}

// How often a paste that is still coming is drawn.
constexpr std::chrono::milliseconds kPasteFrameGap { 250 };

// The longest the first frame waits for the window to take the terminal's size.
constexpr std::chrono::milliseconds kFirstFrameWait { 500 };

// A stop sent to the whole process group reaches our own handler too, which only counts it
// (all a handler may do), so the display looks at the count every kStopPeriod, for
// kStopRounds at most (a second), to see that it has come.
constexpr int kStopRounds = 1000;
constexpr useconds_t kStopPeriod = 1000; // microseconds

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART; // the kit's own reads and waits go on undisturbed
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The size the kit gives a window asked for `width` by `height`, its limits applied as it
// applies them.
std::pair<float, float> SizeWithin(const WindowState& window, float width, float height)
{
    const auto clamp = [](float size, float least, float most) {
        return least <= most ? std::clamp(size, least, most) : size;
    };
    return { clamp(width, window.minWidth, window.maxWidth), clamp(height, window.minHeight, window.maxHeight) };
}

// `window` laid out at the size asked for, as the kit would lay it out: each view following
// its parent by its resizing mode. For a window whose own thread is held up (an alert it
// waits for), so the screen follows the terminal at once all the same.
WindowState LaidOutAt(const WindowState& window, float width, float height)
{
    WindowState out = window;
    std::tie(width, height) = SizeWithin(window, width, height);
    out.frame.right = out.frame.left + width;
    out.frame.bottom = out.frame.top + height;
    const BRect client(0, 0, window.frame.Width(), window.frame.Height());
    const BRect resized(0, 0, width, height);
    for (std::size_t i = 0; i < out.views.size(); ++i) {
        // Parents come before their children, so a parent is laid out already.
        const int parent = out.views[i].parent;
        const bool top = parent < 0 || std::size_t(parent) >= i;
        const BRect& before = top ? client : window.views[std::size_t(parent)].frame;
        const BRect& after = top ? resized : out.views[std::size_t(parent)].frame;
        BRect frame = window.views[i].frame.OffsetByCopy(-before.left, -before.top);
        frame = FrameAfterParentResize(
            frame, window.views[i].resizingMode, after.Width() - before.Width(), after.Height() - before.Height());
        out.views[i].frame = frame.OffsetByCopy(after.left, after.top);
    }
    return out;
}

} // namespace

// What the display's thread keeps while curses runs: a copy of the kit's state, the screen,
// and the views that draw on it. Only that thread uses it.
class TerminalDisplay::Session {
public:
    Session(TerminalDisplay& display)
        : display_(display)
        , panel_(display.program_.panelTitle)
    {
    }

    bool Open() { return screen_.Open(); }
    void Close() { screen_.Close(); }
    // Serves keys, signals and the kit's changes until the display stops.
    void Run();
    // Gives the terminal back once the display has stopped. An answer the program gave after
    // the last key a person pressed (a farewell that quits) is drawn in a last frame and then
    // printed on the normal screen, label and all, so it stays to be read.
    void Finish();

private:
    struct Snapshot {
        std::map<int32, WindowState> windows;
        std::vector<AlertState> alerts;
        std::shared_ptr<PanelSession> panel;
    };

    bool TakeSnapshot(); // false once the display is told to stop
    const WindowState* MainWindow() const;
    // The serial of the main window's answer (ViewRole::Answers), 0 when it has none.
    std::uint64_t AnswerSerial() const;
    // Asks the kit to fit the main window to the terminal, when either has changed.
    void SendSize();
    // Whether the main window is drawn laid out here at the size last asked of it, as the kit
    // will lay it out: until it has taken that size, and while an alert or the panel is up
    // (the window may be waiting for it, the terminal's new size not taken yet). So the
    // screen follows the terminal at once, without waiting for the window's thread.
    bool LaysOutWindow(const WindowState& window) const;
    // Whether a frame is worth drawing: the first waits (a moment at most) for the program to
    // settle (its documents opened, say) with the terminal's size asked of the window, so it
    // is drawn once, as it will stay, at the terminal's size.
    bool ReadyToDraw() const;
    void RequestQuit();
    // Who stops: this process alone (a stop sent from outside), or its whole process group,
    // as for the terminal's own Ctrl+Z (a script that started us stops too).
    enum class Stopping { ThisProcess, ProcessGroup };
    // Gives the terminal back and stops, as Ctrl+Z stops a program in a shell; once continued
    // (fg), takes the terminal again and draws it whole.
    void Suspend(Stopping who);
    // Hands the terminal back while outside commands run, and takes it again after them,
    // once a key is pressed where one printed something.
    void FollowCommands();
    void AnswerPrompt();
    // Quits, suspends or follows the terminal's size for the signals that came.
    void ServeSignals();
    // Serves the keys that are waiting, then draws; false once the display is told to stop.
    bool ServeKeysAndDraw();
    // How long to wait for the next change, in milliseconds for poll: until the first frame
    // is due at the latest.
    int WaitLimit() const;
    // Hands a key to what is on top: an alert, else the panel, else the window or its menu.
    void HandleKey(TerminalKey key);
    void Draw();

    TerminalDisplay& display_;
    Snapshot now_;
    TerminalScreen screen_;
    TerminalWindow window_;
    TerminalAlertBox alertBox_;
    TerminalFilePanel panel_;

    std::set<int32> answered_; // alerts answered here that the kit has not closed yet
    std::uint64_t answerAtLastKey_ = 0; // AnswerSerial() when the last key was handled
    bool quitAsked_ = false; // RequestQuit has asked the program to quit
    bool lineCut_ = false; // a typed or pasted line was cut at kLongestLine: said on the bottom row
    int32 lastWindow_ = 0; // the main window last drawn
    int quitsSeen_ = 0, resizesSeen_ = 0, suspendsSeen_ = 0;
    bool handedBack_ = false; // the terminal is the shell's while a command runs
    bool prompting_ = false; // a command's output is up, waiting for a key
    int32 sizedWindow_ = 0;
    bool windowFitted_ = false; // the main window has taken the size last asked of it
    int sentRows_ = -1, sentColumns_ = -1;
    float sentWidth_ = 0, sentHeight_ = 0; // the client size asked for, in pixels
    bool drawn_ = false; // the first frame is out
    bool settled_ = false; // the kit had nothing outstanding when the snapshot was taken
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastFrame_ {};
};

bool TerminalDisplay::Session::TakeSnapshot()
{
    std::scoped_lock guard(display_.mutex_);
    if (display_.shared_.stop) {
        // The window closed as the program quit, as it last was.
        now_.windows.clear();
        const auto closed = display_.shared_.closed.find(lastWindow_);
        if (closed != display_.shared_.closed.end()) {
            now_.windows[closed->first] = closed->second;
            now_.windows[closed->first].visible = true; // shown once more, as it closed
        }
        else if (const auto open = display_.shared_.windows.find(lastWindow_); open != display_.shared_.windows.end())
            now_.windows[open->first] = open->second;
        now_.alerts.clear();
        now_.panel.reset();
        return false;
    }
    // Work done by now has handed its changes over already: they are in this copy.
    settled_ = Activity::Outstanding() == 0;
    now_.windows = display_.shared_.windows;
    now_.alerts = display_.shared_.alerts;
    now_.panel = display_.shared_.panel;
    // An answered alert is gone for the keys typed after the answer, though the kit may not
    // have closed it yet.
    std::set<int32> stillUp;
    for (const AlertState& alert : now_.alerts)
        if (answered_.count(alert.id))
            stillUp.insert(alert.id);
    answered_ = std::move(stillUp);
    now_.alerts.erase(std::remove_if(now_.alerts.begin(), now_.alerts.end(),
                          [&](const AlertState& alert) { return answered_.count(alert.id) != 0; }),
        now_.alerts.end());
    return true;
}

const WindowState* TerminalDisplay::Session::MainWindow() const
{
    return MainWindowOf(now_.windows);
}

std::uint64_t TerminalDisplay::Session::AnswerSerial() const
{
    const WindowState* window = MainWindow();
    const ViewState* answer = window ? window->ViewWithRole(ViewRole::Answers) : nullptr;
    return answer ? answer->textSerial : 0;
}

void TerminalDisplay::Session::Finish()
{
    const WindowState* window = MainWindow();
    const ViewState* answer = window ? window->ViewWithRole(ViewRole::Answers) : nullptr;
    // A quit the terminal asked for (a signal, a hang-up) ends the program, not the answer.
    const bool farewell
        = drawn_ && !handedBack_ && !quitAsked_ && answer != nullptr && answer->textSerial > answerAtLastKey_;
    if (farewell) {
        window_.CloseMenu();
        Draw();
    }
    Close();
    if (farewell) {
        const std::string line = ShowableText(answer->label + answer->text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
}

void TerminalDisplay::Session::SendSize()
{
    const WindowState* window = MainWindow();
    if (window == nullptr)
        return;
    const int rows = screen_.Rows();
    const int columns = screen_.Columns();
    if (window->id == sizedWindow_ && rows == sentRows_ && columns == sentColumns_) {
        const auto [width, height] = SizeWithin(*window, sentWidth_, sentHeight_);
        if (window->frame.Width() == width && window->frame.Height() == height)
            windowFitted_ = true;
        return;
    }
    sizedWindow_ = window->id;
    windowFitted_ = false;
    sentRows_ = rows;
    sentColumns_ = columns;
    // Inside the box's frame; the kit clamps to the window's limits.
    sentWidth_ = CellGeometry::WidthForColumns(std::max(0, columns - 2 * kFrame));
    sentHeight_ = CellGeometry::HeightForRows(std::max(0, rows - 2 * kFrame));
    input::ResizeWindow(window->id, sentWidth_, sentHeight_);
}

bool TerminalDisplay::Session::ReadyToDraw() const
{
    if (drawn_ || !now_.alerts.empty() || now_.panel
        || std::chrono::steady_clock::now() - started_ > kFirstFrameWait)
        return true;
    const WindowState* window = MainWindow();
    return settled_ && window != nullptr && window->id == sizedWindow_;
}

bool TerminalDisplay::Session::LaysOutWindow(const WindowState& window) const
{
    if (window.id != sizedWindow_ || (windowFitted_ && now_.alerts.empty() && !now_.panel))
        return false;
    const auto [width, height] = SizeWithin(window, sentWidth_, sentHeight_);
    return window.frame.Width() != width || window.frame.Height() != height;
}

void TerminalDisplay::Session::RequestQuit()
{
    quitAsked_ = true;
    // A quit from the terminal closes what is open the way Escape would, then quits.
    for (const AlertState& alert : now_.alerts)
        input::AnswerAlert(alert.id, AlertBoard::ClosedAnswer(alert));
    if (now_.panel)
        now_.panel->Cancel();
    window_.CloseMenu();
    if (const WindowState* window = MainWindow())
        input::ChooseQuit(*window);
}

void TerminalDisplay::Session::Suspend(Stopping who)
{
    if (stopsIgnored)
        return;
    if (handedBack_) {
        // A command has the terminal: it stops as for the terminal's own Ctrl+Z, and its
        // runner stops this program with it.
        SignalCommands(SIGTSTP);
        return;
    }
    screen_.Suspend();
    if (who == Stopping::ProcessGroup) {
        // The group's signal reaches this process too, through our handler, which takes it
        // as a no-op here; it must have been taken before the default stop below, or it
        // would stop us a second time after fg.
        const int before = suspendSignals;
        kill(0, SIGTSTP);
        for (int round = 0; suspendSignals == before && round < kStopRounds; ++round)
            usleep(kStopPeriod);
        suspendsSeen_ = suspendSignals;
    }
    // raise stops this thread's process before it returns, so our handler is back only after
    // fg. In a process group that no shell controls, the stop is dropped and we go on at once.
    struct sigaction byDefault {
    }, ours {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTSTP, &byDefault, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    screen_.Resume();
}

void TerminalDisplay::Session::FollowCommands()
{
    // What a command printed stays until a key is pressed; the next command waits for it.
    if (prompting_)
        return;
    std::unique_lock guard(display_.mutex_);
    const bool running = display_.shared_.commands > 0;
    if (running == handedBack_)
        return;
    handedBack_ = running;
    display_.shared_.handedBack = running;
    guard.unlock();
    if (running) {
        screen_.HandOverForCommand();
        display_.handedBack_.notify_all();
    } else if (screen_.CommandPrinted()) {
        screen_.PromptAfterCommand();
        prompting_ = true;
    } else {
        screen_.Resume();
    }
}

void TerminalDisplay::Session::AnswerPrompt()
{
    screen_.TakePromptKey();
    prompting_ = false;
    screen_.Resume();
}

void TerminalDisplay::Session::ServeSignals()
{
    if (suspendsSeen_ != suspendSignals) {
        // Stopped from outside (kill -TSTP): only this process stops.
        suspendsSeen_ = suspendSignals;
        Suspend(Stopping::ThisProcess);
    }
    if (resizesSeen_ != resizeSignals) {
        resizesSeen_ = resizeSignals;
        screen_.Resize();
    }
    if (quitsSeen_ != quitSignals) {
        quitsSeen_ = quitSignals;
        if (quitsSeen_ > 1) {
            // The program did not quit when asked: give the terminal back and go. A command
            // that ignored the signal may hold its foreground; ours first, to restore it.
            TakeTerminalFromCommands();
            Close();
            EndBySignal(endingSignal);
        }
        RequestQuit();
    }
}

bool TerminalDisplay::Session::ServeKeysAndDraw()
{
    // Keys wait for the first frame: reading them would have curses draw a blank one.
    for (TerminalKey key; drawn_ && screen_.ReadKey(key);) {
        HandleKey(std::move(key));
        // Both are taken, so neither report is left for a later key.
        const bool pasteCut = screen_.TakePasteCut();
        const bool typedCut = window_.TakeCut();
        if (pasteCut || typedCut)
            lineCut_ = true;
        // A key may have changed what the next one acts on (an answered alert, say).
        if (!TakeSnapshot())
            return false;
    }
    // The end of a paste that was cut may have been all dropped, no key left to hand on.
    if (screen_.TakePasteCut())
        lineCut_ = true;
    // A paste still coming is drawn now and then, not after every piece of it: a frame
    // measures the whole field, and a long paste comes in thousands of pieces.
    const auto now = std::chrono::steady_clock::now();
    if (ReadyToDraw() && (!screen_.Pasting() || now - lastFrame_ > kPasteFrameGap)) {
        Draw();
        drawn_ = true;
        lastFrame_ = now;
    }
    return true;
}

int TerminalDisplay::Session::WaitLimit() const
{
    if (screen_.Pasting())
        return int(kPasteFrameGap.count()); // a paste that stalls is still drawn
    if (drawn_)
        return -1;
    const auto left = kFirstFrameWait - (std::chrono::steady_clock::now() - started_);
    return int(
        std::max<long long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
}

void TerminalDisplay::Session::Run()
{
    bool terminalGone = false;
    while (TakeSnapshot()) {
        ServeSignals();
        FollowCommands();
        SendSize();
        panel_.Follow(now_.panel);
        if (!terminalGone && !handedBack_ && !prompting_ && !ServeKeysAndDraw())
            return;

        // Once the terminal has hung up, or while a command has it, only the kit's changes and
        // the stop are waited for: keys typed meanwhile wait in the terminal for their turn.
        const bool reading = !terminalGone && !handedBack_ && (drawn_ || prompting_);
        pollfd fds[2] = { { display_.wake_->ReadEnd(), POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        if (poll(fds, reading ? 2 : 1, WaitLimit()) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            display_.wake_->Drain();
        if (reading && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            terminalGone = true;
            prompting_ = false;
            RequestQuit();
        } else if (prompting_ && (fds[1].revents & POLLIN)) {
            AnswerPrompt();
        }
    }
}

void TerminalDisplay::Session::HandleKey(TerminalKey key)
{
    using Kind = TerminalKey::Kind;
    answerAtLastKey_ = AnswerSerial();
    if (!key.pasted && key.kind != Kind::Resize)
        lineCut_ = false; // the report of a cut stays until a key of the person's own
    if (key.kind == Kind::Resize) {
        // Curses has already taken the new size (resizeterm queues this key itself).
        screen_.ReadSize();
        return;
    }
    if (key.kind == Kind::Interrupt) {
        RequestQuit();
        return;
    }
    if (key.kind == Kind::Suspend) {
        Suspend(Stopping::ProcessGroup);
        return;
    }
    if (!now_.alerts.empty()) {
        if (alertBox_.Key(now_.alerts.back(), key, screen_))
            answered_.insert(now_.alerts.back().id);
        return;
    }
    if (now_.panel) {
        panel_.Key(*now_.panel, key, screen_);
        return;
    }
    const WindowState* window = MainWindow();
    if (window == nullptr)
        return;
    // A paste arrives as a burst of typed keys: inserted and sent to the kit as one edit, it
    // costs one pass over the field's text instead of one per key.
    if (key.kind == Kind::Text && window_.TakesText(*window)) {
        for (TerminalKey next; key.text.size() <= kLongestLine && screen_.ReadKey(next);) {
            if (next.kind != Kind::Text) {
                screen_.UnreadKey(next);
                break;
            }
            key.text += next.text;
        }
    }
    window_.Key(*window, key);
}

void TerminalDisplay::Session::Draw()
{
    screen_.BeginFrame();
    WindowState laidOut;
    if (const WindowState* window = MainWindow()) {
        lastWindow_ = window->id;
        if (LaysOutWindow(*window)) {
            laidOut = LaidOutAt(*window, sentWidth_, sentHeight_);
            window = &laidOut;
        }
        window_.Draw(screen_, *window);
        if (window_.MenuOpen() && now_.alerts.empty() && !now_.panel)
            window_.DrawMenu(screen_, *window);
    }
    if (lineCut_) {
        const int row = screen_.Rows() - 1;
        const std::string notice = " A line longer than 1 MiB is cut there; the rest of it is dropped ";
        screen_.Fill(row, 0, screen_.Columns(), screen_.LookOf(TerminalScreen::Look::Notice));
        screen_.Put(row, 0, notice, screen_.Columns(), screen_.LookOf(TerminalScreen::Look::Notice));
    }
    if (now_.panel)
        panel_.Draw(screen_);
    for (const AlertState& alert : now_.alerts)
        alertBox_.Draw(screen_, alert);
    // Only what is on top keeps a cursor.
    if (!now_.alerts.empty() || (now_.panel && !panel_.TypingPath()) || window_.MenuOpen())
        screen_.HideCursor();
    screen_.EndFrame();
}

TerminalDisplay::TerminalDisplay(const ProgramInfo& program)
    : program_(program)
    , wake_(std::make_unique<WakePipe>())
{
}

TerminalDisplay::~TerminalDisplay()
{
    Stop();
}

bool TerminalDisplay::Start()
{
    // What keeps curses from opening is known from the terminal's description alone.
    if (!wake_->IsValid() || !TerminalCanAddressCursor())
        return false;
    signalWake = wake_.get();
    // Ours before curses starts, so curses keeps its hands off them: its own would draw
    // from whichever thread the signal lands on.
    // One that was ignored (nohup) stays ignored.
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
        sigaction(kQuitSignals[i], nullptr, &beforeUs[i]);
        if (beforeUs[i].sa_handler != SIG_IGN)
            Handle(kQuitSignals[i], OnQuitSignal);
    }
    Handle(SIGWINCH, OnResizeSignal);
    // Only those at their default: one ignored stays ignored, and another's handler (a
    // sanitizer's, say) stays in place.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction before { };
        sigaction(kFatalSignals[i], nullptr, &before);
        if (before.sa_handler != SIG_DFL || (before.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction fatal { };
        fatal.sa_handler = OnFatalSignal;
        fatal.sa_flags = SA_NODEFER; // raised again from inside the handler
        sigemptyset(&fatal.sa_mask);
        sigaction(kFatalSignals[i], &fatal, nullptr);
        fatalHandled[i] = true;
    }
    // A parent that ignores stops (a shell without job control may) keeps Ctrl+Z from stopping us.
    struct sigaction stop { };
    sigaction(SIGTSTP, nullptr, &stop);
    stopsIgnored = stop.sa_handler == SIG_IGN;
    if (!stopsIgnored)
        Handle(SIGTSTP, OnSuspendSignal);

    // A command gets the terminal as a shell gives it: its keys too (a pager, an editor).
    SetCommandsReadInput(true);
    // Multibyte text needs the person's character set; the rest of the locale stays "C".
    // Set here, before the display's thread starts: setlocale is no call for two threads.
    std::setlocale(LC_CTYPE, "");
    // Curses opens on the display's thread while the program goes on to make its window and
    // read its documents; the first frame waits for both.
    thread_ = std::thread([this] {
        Session session(*this);
        // Once the terminal's description has been read, only memory running out fails it:
        // that ends the program as any allocation that fails on a kit thread does.
        if (!session.Open())
            throw std::bad_alloc();
        session.Run();
        session.Finish();
        {
            // Nobody hands the terminal back any more: a command waiting for that goes on.
            std::scoped_lock guard(mutex_);
            shared_.stop = true;
        }
        handedBack_.notify_all();
    });
    return true;
}

void TerminalDisplay::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::scoped_lock guard(mutex_);
        shared_.stop = true;
    }
    handedBack_.notify_all();
    wake_->Wake();
    thread_.join();
    RestoreSignals();
}

void TerminalDisplay::RunApplication(const std::function<void()>& loop)
{
    loop();
    Stop();
    // A quit asked by a signal has closed everything as File > Quit does; the program still
    // ends by that signal, as the line mode and any other program do.
    if (const int signal = endingSignal.exchange(0))
        EndBySignal(signal);
}

void TerminalDisplay::WindowChanged(const WindowState& window)
{
    {
        std::scoped_lock guard(mutex_);
        shared_.windows[window.id] = window;
    }
    wake_->Wake();
}

void TerminalDisplay::WindowClosed(int32 window)
{
    {
        std::scoped_lock guard(mutex_);
        if (const auto closing = shared_.windows.find(window); closing != shared_.windows.end()) {
            shared_.closed[window] = std::move(closing->second);
            shared_.windows.erase(closing);
        }
    }
    wake_->Wake();
}

void TerminalDisplay::AlertShown(const AlertState& alert)
{
    {
        std::scoped_lock guard(mutex_);
        shared_.alerts.push_back(alert);
    }
    wake_->Wake();
}

void TerminalDisplay::AlertClosed(int32 alert)
{
    {
        std::scoped_lock guard(mutex_);
        auto& alerts = shared_.alerts;
        alerts.erase(
            std::remove_if(alerts.begin(), alerts.end(), [&](const AlertState& a) { return a.id == alert; }),
            alerts.end());
    }
    wake_->Wake();
}

void TerminalDisplay::PanelShown(const std::shared_ptr<PanelSession>& panel)
{
    {
        std::scoped_lock guard(mutex_);
        shared_.panel = panel;
    }
    wake_->Wake();
}

void TerminalDisplay::PanelHidden(int32 panel)
{
    {
        std::scoped_lock guard(mutex_);
        if (shared_.panel && shared_.panel->Id() == panel)
            shared_.panel.reset();
    }
    wake_->Wake();
}

void TerminalDisplay::CommandStarting()
{
    std::unique_lock guard(mutex_);
    ++shared_.commands;
    wake_->Wake();
    handedBack_.wait(guard, [this] { return shared_.handedBack || shared_.stop; });
}

void TerminalDisplay::CommandFinished()
{
    {
        std::scoped_lock guard(mutex_);
        --shared_.commands;
    }
    wake_->Wake();
}

void TerminalDisplay::EndAtOnce()
{
    // While a command has the terminal it is the shell's already (isendwin).
    if (!isendwin())
        endwin();
    // endwin can fail, run as it is from whichever thread ran out while the display's thread
    // may be inside curses: the shell's modes as they were before curses, written directly,
    // make sure the person gets a working terminal back.
    TerminalScreen::RestoreForSignal();
}

std::unique_ptr<Display> MakeTerminalDisplay(const ProgramInfo& program)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return nullptr;
    auto display = std::make_unique<TerminalDisplay>(program);
    if (!display->Start())
        return nullptr;
    return display;
}

} // namespace kit
