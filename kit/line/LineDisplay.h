#pragma once
// The plain line mode, for standard input that is a pipe, a file or a terminal curses cannot
// drive. Each input line is typed into the window's focused field and Enter is pressed; each
// answer (a change of the field with ViewRole::Answers) goes to standard output as the field's
// label and the answer; alerts and the window's title go to standard error (formats in
// docs/terminal.md), and every alert is answered at once with its Escape button, or its first.
// End of input chooses the window's quit item (ItemRole::Quit). Into a terminal, text is made
// safe first (SafeText.h).
// A terminal on standard input is asked with a prompt, the input field's label ("User: "),
// that edits the line and keeps a history (LinePrompt.h, in a build with libedit). A seekable
// input is left at the first line not answered. A read error ends the run with exit status 1.
// A title or alert that comes between lines is reported as it comes; at the prompt, once the
// line is entered.
//
// Implements: the first window shown, as lines: typing into its field, Enter, its title and
// its answers; alerts (answered here); outside commands' output kept apart from the answers;
// an exit status for what could not be read or written (ExitStatus).
// Leaves out: menus (only the quit item is chosen, at the end of input), buttons, shortcuts,
// drops, resizing and every other window; a person to answer anything (HasPerson is false):
// every alert is answered with its Escape button, or its first, and every file panel is
// cancelled as it opens; the MIME database (TypeFromName answers nothing).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kit/display/Display.h"
#include "kit/display/DisplayInput.h"
#include "kit/display/ShownText.h"
#include "kit/support/ProgramInfo.h"
#include "kit/support/SafeText.h"

namespace kit {

class CommandOutput;
class LinePrompt;
class WakePipe;

class LineDisplay : public Display {
public:
    // The longest input line handed on: a longer one is cut there, with a report on the
    // errors' stream, and the rest of it dropped.
    static constexpr size_t kLongestLine = kit::kLongestLine;
    // The most lines already read that are handed to the window's thread at once.
    static constexpr size_t kBatchLines = 256;

    // `input` is read for lines; `output` gets the answers and `errors` the alerts and titles,
    // and the reports that begin with the program's name.
    LineDisplay(int input, std::FILE* output, std::FILE* errors, const ProgramInfo& program);
    ~LineDisplay() override;

    // Runs `loop` on the calling thread while the display's own thread feeds it lines, and
    // returns once every answer has been written out.
    void RunApplication(const std::function<void()>& loop) override;

    void WindowChanged(const WindowState& window) override;
    void WindowClosed(int32 window) override;
    void AlertShown(const AlertState& alert) override;
    void AlertClosed(int32 alert) override;
    void PanelShown(const std::shared_ptr<PanelSession>& panel) override;
    void PanelHidden(int32 panel) override;
    void ApplicationQuit() override;
    // No line of ours is written while a command runs. Its output goes to standard error when
    // standard output is not a terminal (CommandOutput), so standard output holds only the
    // answers.
    void CommandStarting() override;
    void CommandFinished() override;
    // Alerts and panels are answered here, not by a person.
    bool HasPerson() const override { return false; }
    // 1 once an answer or a report could not be written, or the input could not be read
    // (the run ends there), else 0.
    int ExitStatus() const override { return failed_ || readFailed_ ? 1 : 0; }

private:
    struct Event {
        enum class Kind { Window, Alert, Panel } kind = Kind::Window;
        WindowState window;
        AlertState alert;
        std::shared_ptr<PanelSession> panel;
    };

    // A line read and not yet answered: `bytes` of input (its line feed too), typed as edit
    // number `edit` (0 when no field took it).
    struct Line {
        std::string text;
        size_t bytes = 0;
        std::uint64_t edit = 0;
        bool batched = false; // typed with other lines (input::TypeLines), so the window may leave it
    };

    // The display's thread.
    void Feed();
    // Types the next lines: those the window left, then those read ahead, at most kBatchLines in
    // one hand-over; a line typed on its own (the first after the window left one, or the only one
    // waiting) goes as an edit and an Enter. False at the end of input.
    bool TypeNext();
    // Moves the lines the window has not taken back in front of those waiting; true if there were any.
    bool TakeBackUntaken();
    // The edits the input field of `window` has taken; lines up to there (and those typed
    // without a field) are answered once the window shows an answer or an alert.
    std::uint64_t EditsTaken(const WindowState& window) const;
    // The edits of the lines the window has taken or is taking now (while an alert or a
    // panel it brought up is shown).
    std::uint64_t EditsBegun() const;
    // Every line typed up to edit number `edits` is answered.
    void Answered(std::uint64_t edits);
    enum class Outcome { Quiet, Answered, Quit };
    // Writes out and answers what the kit has handed over: Answered when it answered an
    // alert or a panel, Quit once the application has quit and everything is written.
    Outcome Report();
    void ReportWindow(WindowState&& window);
    void ReportAlert(const AlertState& alert);
    // The next input line, without its line feed and one trailing CR; false at end of input
    // or when the display is stopping. A line longer than kLongestLine is cut there (with a
    // report), and the rest of it dropped.
    bool ReadLine(std::string& line);
    // ReadLine for a person at a terminal: through the prompt (LinePrompt).
    bool PromptLine(std::string& line);
    // The terminal stream the prompt shows the prompt and the typing on, or null when
    // the input is not a terminal (or an editor of its own has it): then lines are read as
    // they come, without a prompt.
    std::FILE* PromptEcho() const;
    // Reports a read error on the input, drops what was read of the line, and returns false:
    // the run ends as at the end of input, with exit status 1.
    bool ReadFailed(int error);
    // Moves a seekable input back to the first byte no line was taken from.
    void GiveBackUnread();
    void ReportCut();
    // True when a whole line is waiting in what has been read (no read would block for it).
    bool LineBuffered() const;
    void Post(Event event);
    // Writes `text` whole, straight to the stream's descriptor, unless a command is running
    // (then waits for it) or a write has failed already; a failure is reported and ends the run.
    void Write(std::FILE* stream, const std::string& text);

    const ProgramInfo program_;
    const int input_;
    std::FILE* const output_;
    std::FILE* const errors_;
    const TextSink outputSink_;
    const TextSink errorSink_;
    std::unique_ptr<WakePipe> wake_;
    // Woken by each event, so one the program makes between lines (a file it loads again as
    // it changes) is reported while the next line is awaited, not once it comes.
    std::unique_ptr<WakePipe> posted_;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Event> events_;
    bool quit_ = false;
    bool stopping_ = false;
    bool reporting_ = false; // the display's thread is writing out an event it took
    int commandsOpen_ = 0; // commands announced and not yet finished; no line is typed meanwhile
    std::condition_variable reported_;

    // Guards the streams: held while a line is written, and no line is written while
    // `commands_` run.
    std::mutex outputMutex_;
    std::condition_variable commandsDone_;
    int commands_ = 0;
    std::unique_ptr<CommandOutput> commandOutput_;
    std::atomic<bool> failed_ { false };
    std::atomic<bool> readFailed_ { false };

    // Only the display's thread touches these.
    int32 window_ = 0;
    WindowState lastWindow_;
    ShownText answerShown_; // the answer field's text last written out
    bool shown_ = false;
    std::string pending_; // read but not yet split into lines
    size_t scanned_ = 0; // how much of pending_ is known to hold no line feed
    bool dropping_ = false; // the rest of a cut line is being dropped
    size_t lineBytes_ = 0; // the input bytes of the line ReadLine gave last, its line feed too
    std::deque<Line> waiting_; // read, not yet typed
    std::deque<Line> typed_; // typed since the last answer or alert, oldest first
    ShownText inputShown_; // only numbers the typed lines
    bool inputEnded_ = false;
    bool promptChosen_ = false;
    // Made on the display's thread at the first line, in a build with libedit only.
    struct PromptDeleter {
        void operator()(LinePrompt* prompt) const;
    };
    std::unique_ptr<LinePrompt, PromptDeleter> prompt_;
    TextSink promptSink_; // the terminal the prompt shows on
};

// The line display on standard input, output and error.
std::unique_ptr<Display> MakeLineDisplay(const ProgramInfo& program);

} // namespace kit
