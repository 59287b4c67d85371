#include "kit/line/LineDisplay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "kit/line/CommandOutput.h"
#include "kit/messaging/Activity.h"
#ifdef KIT_HAVE_LINE_PROMPT
#include "kit/line/LinePrompt.h"
#endif
#include "kit/display/DisplayInput.h"
#include "kit/line/WriteWhole.h"
#include "kit/messaging/WakePipe.h"
#include "kit/storage/PanelSession.h"

namespace kit {
namespace {

const char* AlertKindName(alert_type type)
{
    switch (type) {
    case B_INFO_ALERT:
        return "info";
    case B_IDEA_ALERT:
        return "idea";
    case B_WARNING_ALERT:
        return "warning";
    case B_STOP_ALERT:
        return "stop";
    case B_EMPTY_ALERT:
        break;
    }
    return "alert";
}

// The field a typed line goes into: the focused one when it takes text, else the first that does.
std::string InputField(const WindowState& window)
{
    if (const ViewState* focused = window.View(window.focus);
        focused && focused->kind == ViewKind::TextControl && focused->enabled)
        return focused->name;
    for (const ViewState& view : window.views)
        if (view.kind == ViewKind::TextControl && view.enabled)
            return view.name;
    return {};
}

// While the kit is busy with a line, the display looks this often for an alert to answer:
// one raised with a window locked holds that window, so the kit never goes idle until it is.
constexpr std::chrono::milliseconds kAlertLookPeriod { 200 };

} // namespace

LineDisplay::LineDisplay(int input, std::FILE* output, std::FILE* errors, const ProgramInfo& program)
    : program_(program)
    , input_(input)
    , output_(output)
    , errors_(errors)
    , outputSink_(SinkFor(fileno(output)))
    , errorSink_(SinkFor(fileno(errors)))
    , wake_(std::make_unique<WakePipe>())
    , posted_(std::make_unique<WakePipe>())
    , commandOutput_(std::make_unique<CommandOutput>(fileno(output), fileno(errors)))
{
}

LineDisplay::~LineDisplay()
{
    if (thread_.joinable()) {
        {
            std::scoped_lock guard(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        reported_.notify_all();
        wake_->Wake();
        thread_.join();
    }
}

void LineDisplay::RunApplication(const std::function<void()>& loop)
{
    thread_ = std::thread([this] { Feed(); });
    loop();
    {
        std::scoped_lock guard(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reported_.notify_all();
    wake_->Wake();
    thread_.join();
    prompt_.reset();
    GiveBackUnread();
}

void LineDisplay::PromptDeleter::operator()([[maybe_unused]] LinePrompt* prompt) const
{
#ifdef KIT_HAVE_LINE_PROMPT
    delete prompt;
#endif
}

std::FILE* LineDisplay::PromptEcho() const
{
    // Emacs's shell buffer edits the line itself, and would show the editor's keys twice.
    if (isatty(input_) != 1 || std::getenv("INSIDE_EMACS") != nullptr)
        return nullptr;
    if (isatty(fileno(output_)) == 1)
        return output_;
    return isatty(fileno(errors_)) == 1 ? errors_ : nullptr;
}

void LineDisplay::GiveBackUnread()
{
    // As head does: whoever reads the input after the program (`{ program file; cat; } < file`)
    // starts at the first line it did not take. A line typed as the program was quitting was never
    // answered, so it was not taken either. Only a file can be repositioned; a pipe keeps what
    // was read from it.
    size_t unread = pending_.size();
    for (const Line& line : waiting_)
        unread += line.bytes;
    for (const Line& line : typed_)
        unread += line.bytes;
    if (unread > 0)
        lseek(input_, -off_t(unread), SEEK_CUR);
}

void LineDisplay::Write(std::FILE* stream, const std::string& text)
{
    std::unique_lock guard(outputMutex_);
    commandsDone_.wait(guard, [this] { return commands_ == 0; });
    if (failed_)
        return;
    const int error = WriteWhole(fileno(stream), text);
    if (error == 0)
        return;
    failed_ = true;
    inputEnded_ = true; // nothing more is typed; the run ends as at the end of input
    WriteWhole(fileno(errors_), program_.name + ": write error: " + std::strerror(error) + "\n");
}

void LineDisplay::CommandStarting()
{
    bool behind = false;
    {
        std::scoped_lock guard(mutex_);
        ++commandsOpen_;
        behind = !events_.empty() || reporting_;
    }
    if (behind) {
        // Lines read ahead are answered without a wait between them, so the answers before
        // this command may not be written yet: the command's output comes after them, as it
        // would had each line waited for the one before. Not counted as busy meanwhile, so
        // that the display's thread, which writes once the kit is idle, gets to them.
        Activity::WaitScope waiting;
        std::unique_lock guard(mutex_);
        reported_.wait(guard, [this] { return (events_.empty() && !reporting_) || stopping_; });
    }
    std::scoped_lock guard(outputMutex_);
    // Into a pipe or a file standard output holds only the answers, so a script can count
    // on it; a command's output goes with the reports. On a terminal both show in one place,
    // and a command that draws there (a pager) needs the terminal itself.
    if (commands_++ == 0 && !outputSink_.terminal)
        commandOutput_->Begin();
}

void LineDisplay::CommandFinished()
{
    {
        std::scoped_lock guard(outputMutex_);
        if (--commands_ == 0)
            commandOutput_->End();
    }
    commandsDone_.notify_all();
    {
        std::scoped_lock guard(mutex_);
        --commandsOpen_;
    }
    changed_.notify_all();
}

void LineDisplay::Post(Event event)
{
    {
        std::scoped_lock guard(mutex_);
        events_.push_back(std::move(event));
    }
    changed_.notify_all();
    posted_->Wake();
}

void LineDisplay::WindowChanged(const WindowState& window)
{
    Event event;
    event.kind = Event::Kind::Window;
    event.window = window;
    Post(std::move(event));
}

void LineDisplay::WindowClosed(int32) { }

void LineDisplay::AlertShown(const AlertState& alert)
{
    Event event;
    event.kind = Event::Kind::Alert;
    event.alert = alert;
    Post(std::move(event));
}

void LineDisplay::AlertClosed(int32) { }

void LineDisplay::PanelShown(const std::shared_ptr<PanelSession>& panel)
{
    Event event;
    event.kind = Event::Kind::Panel;
    event.panel = panel;
    Post(std::move(event));
}

void LineDisplay::PanelHidden(int32) { }

void LineDisplay::ApplicationQuit()
{
    {
        std::scoped_lock guard(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
}

void LineDisplay::Feed()
{
    bool quitChosen = false;
    for (;;) {
        // One line at a time: the answer (or the alert) it causes is written out before the
        // next line is typed, so the output keeps the conversation's order.
        while (!Activity::WaitIdle(kAlertLookPeriod)) {
            bool alertWaiting = false;
            {
                std::scoped_lock guard(mutex_);
                if (stopping_)
                    break;
                for (const Event& event : events_)
                    alertWaiting = alertWaiting || event.kind == Event::Kind::Alert;
            }
            // An alert raised with a window locked (a file the program loads again as it
            // changes, with problems) holds that window up until it is answered: answer it here.
            if (alertWaiting)
                Report();
        }
        const Outcome outcome = Report();
        if (outcome == Outcome::Quit)
            return;
        if (outcome == Outcome::Answered)
            continue; // wait for what the answer set off before typing on
        {
            std::unique_lock guard(mutex_);
            if (stopping_)
                return;
            if (commandsOpen_ > 0) {
                // The kit reads idle while a command runs; the lines wait for its end.
                changed_.wait(guard, [this] { return commandsOpen_ == 0 || !events_.empty() || quit_ || stopping_; });
                continue;
            }
            if (inputEnded_ && quitChosen) {
                changed_.wait(guard, [this] { return !events_.empty() || quit_ || stopping_; });
                continue;
            }
        }
        if (!inputEnded_ && !TypeNext())
            inputEnded_ = true;
        if (inputEnded_ && !quitChosen) {
            input::ChooseQuit(lastWindow_);
            quitChosen = true;
        }
    }
}

bool LineDisplay::TypeNext()
{
    const bool left = TakeBackUntaken();
    if (failed_)
        return false;
    if (waiting_.empty()) {
        Line line;
        if (!ReadLine(line.text))
            return false;
        line.bytes = lineBytes_;
        waiting_.push_back(std::move(line));
    }
    const std::string field = InputField(lastWindow_);
    // What has been read already is typed in one hand-over: nobody waits for these answers
    // before typing on, since the lines are there already. A person (or a script) who waits for
    // each answer gives one line at a time, and so gets each answer before the next line is read.
    // On a terminal a person reads the answers as they come, and the prompt reads a line at a time.
    while (!field.empty() && !prompt_ && !left && !outputSink_.terminal && waiting_.size() < kBatchLines
        && LineBuffered()) {
        Line line;
        if (!ReadLine(line.text))
            break;
        line.bytes = lineBytes_;
        waiting_.push_back(std::move(line));
    }
    // A line the window left goes on its own, so that every round types at least one line.
    if (left || field.empty() || waiting_.size() == 1) {
        Line line = std::move(waiting_.front());
        waiting_.pop_front();
        line.batched = false;
        line.edit = field.empty() ? 0 : inputShown_.NextEdit().edit;
        // A line replaces the field's text as it is: there is no field on screen that a person
        // could have typed ahead into.
        if (!field.empty())
            input::EditText(window_, field, line.text, kNoSerial, line.edit);
        input::PressEnter(window_);
        typed_.push_back(std::move(line));
        return true;
    }
    std::vector<std::string> texts;
    std::vector<std::uint64_t> edits;
    while (!waiting_.empty() && texts.size() < kBatchLines) {
        Line line = std::move(waiting_.front());
        waiting_.pop_front();
        line.batched = true;
        line.edit = inputShown_.NextEdit().edit;
        texts.push_back(line.text); // kept: a line the window leaves is typed again
        edits.push_back(line.edit);
        typed_.push_back(std::move(line));
    }
    input::TypeLines(window_, field, texts, edits);
    return true;
}

bool LineDisplay::TakeBackUntaken()
{
    const std::uint64_t taken = EditsTaken(lastWindow_);
    bool any = false;
    while (!typed_.empty() && typed_.back().batched && typed_.back().edit > taken) {
        waiting_.push_front(std::move(typed_.back()));
        typed_.pop_back();
        any = true;
    }
    return any;
}

std::uint64_t LineDisplay::EditsTaken(const WindowState& window) const
{
    const ViewState* field = window.View(InputField(window));
    return field != nullptr ? field->editsTaken : 0;
}

std::uint64_t LineDisplay::EditsBegun() const
{
    // Lines typed together show the window's state after each Enter only, so an alert or a
    // panel comes from the first of them the last state does not count yet.
    const std::uint64_t taken = EditsTaken(lastWindow_);
    for (const Line& line : typed_)
        if (line.batched && line.edit > taken)
            return line.edit;
    return taken;
}

void LineDisplay::Answered(std::uint64_t edits)
{
    while (!typed_.empty() && (typed_.front().edit == 0 || typed_.front().edit <= edits))
        typed_.pop_front();
}

bool LineDisplay::LineBuffered() const
{
    return !dropping_ && pending_.find('\n', scanned_) != std::string::npos;
}

LineDisplay::Outcome LineDisplay::Report()
{
    Outcome outcome = Outcome::Quiet;
    for (;;) {
        Event event;
        {
            std::scoped_lock guard(mutex_);
            reporting_ = false;
            if (events_.empty()) {
                reported_.notify_all();
                return quit_ ? Outcome::Quit : outcome;
            }
            event = std::move(events_.front());
            events_.pop_front();
            reporting_ = true;
        }
        switch (event.kind) {
        case Event::Kind::Window:
            ReportWindow(std::move(event.window));
            break;
        case Event::Kind::Alert:
            ReportAlert(event.alert);
            Answered(EditsBegun());
            outcome = Outcome::Answered;
            break;
        case Event::Kind::Panel:
            // Nobody can browse from a pipe; the program goes on as if the person cancelled.
            Write(errors_, "--- open panel: cancelled ---\n");
            event.panel->Cancel();
            Answered(EditsBegun());
            outcome = Outcome::Answered;
            break;
        }
    }
}

void LineDisplay::ReportWindow(WindowState&& window)
{
    if (window_ != 0 && window.id != window_)
        return; // the line mode follows the first window it was shown
    if (!window.visible && !shown_)
        return;
    const ViewState* answer = window.ViewWithRole(ViewRole::Answers);
    const bool first = !shown_;
    window_ = window.id;
    shown_ = true;

    if (first || window.title != lastWindow_.title)
        Write(errors_, "--- title: " + SafeText(window.title, errorSink_, LineBreaks::Replace) + " ---\n");
    // Only a new answer counts, not the field's state when the window first showed.
    if (answer && answerShown_.Take(*answer) && !first) {
        // The field's own label ("Computer: ") says whose line it is.
        Write(output_,
            SafeText(answer->label, outputSink_, LineBreaks::Replace)
                + SafeText(answer->text, outputSink_, LineBreaks::Keep) + "\n");
        Answered(EditsTaken(window));
    }
    lastWindow_ = std::move(window);
}

void LineDisplay::ReportAlert(const AlertState& alert)
{
    const int32 answer = alert.escapeButton >= 0 ? alert.escapeButton : 0;
    std::string report = std::string("--- ") + AlertKindName(alert.type) + ": "
        + SafeText(alert.title, errorSink_, LineBreaks::Replace) + " ---\n";
    // The text keeps its lines; each is made safe for a terminal on its own. Into a pipe the
    // bytes stay as they are, a carriage return too: the framing is counted in line feeds.
    for (size_t start = 0; start < alert.text.size();) {
        const size_t end = std::min(alert.text.find('\n', start), alert.text.size());
        report
            += SafeText(std::string_view(alert.text).substr(start, end - start), errorSink_, LineBreaks::Keep)
            + "\n";
        start = end + 1;
    }
    if (alert.text.empty())
        report += "\n";
    report += "---";
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const std::string label = SafeText(alert.buttons[i], errorSink_, LineBreaks::Replace);
        report += int32(i) == answer ? " [" + label + "]" : " " + label;
    }
    report += " ---\n";
    Write(errors_, report);
    input::AnswerAlert(alert.id, answer);
}

bool LineDisplay::ReadLine(std::string& line)
{
#ifdef KIT_HAVE_LINE_PROMPT
    if (!promptChosen_) {
        promptChosen_ = true;
        if (std::FILE* echo = PromptEcho(); echo && LinePrompt::Available()) {
            prompt_.reset(new LinePrompt(input_, echo, wake_->ReadEnd(), program_.name));
            promptSink_ = SinkFor(fileno(echo));
        }
    }
    if (prompt_)
        return PromptLine(line);
#endif
    for (;;) {
        if (const size_t end = pending_.find('\n', scanned_); end != std::string::npos) {
            const bool rest = dropping_;
            if (!rest) {
                line.assign(pending_, 0, std::min(end, kLongestLine));
                lineBytes_ = end + 1;
                if (end > kLongestLine)
                    ReportCut();
            }
            pending_.erase(0, end + 1);
            scanned_ = 0;
            dropping_ = false;
            if (rest)
                continue; // the end of a line that was cut and typed already
            break;
        }
        scanned_ = pending_.size();
        if (dropping_) {
            pending_.clear();
            scanned_ = 0;
        } else if (pending_.size() > kLongestLine) {
            // Typed at once, so that no input, however it is made, takes memory without end.
            line.assign(pending_, 0, kLongestLine);
            lineBytes_ = 0; // its rest is dropped as it comes, so it cannot be given back whole
            pending_.clear();
            scanned_ = 0;
            dropping_ = true;
            ReportCut();
            break;
        }
        pollfd fds[3]
            = { { input_, POLLIN, 0 }, { wake_->ReadEnd(), POLLIN, 0 }, { posted_->ReadEnd(), POLLIN, 0 } };
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return ReadFailed(errno);
        }
        {
            std::scoped_lock guard(mutex_);
            if (stopping_)
                return false;
        }
        if (fds[1].revents & POLLIN)
            wake_->Drain();
        if (fds[2].revents & POLLIN) {
            posted_->Drain();
            Report(); // the program's quitting shows as stopping_, above
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[65536];
        const ssize_t got = read(input_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got < 0)
            return ReadFailed(errno);
        if (got == 0) {
            // A last line without its line feed is still a line.
            if (pending_.empty())
                return false;
            lineBytes_ = pending_.size();
            line.swap(pending_);
            pending_.clear();
            scanned_ = 0;
            break;
        }
        pending_.append(buffer, size_t(got));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

#ifdef KIT_HAVE_LINE_PROMPT
bool LineDisplay::PromptLine(std::string& line)
{
    // The field's own label ("User: ") asks for the line it takes.
    const ViewState* field = lastWindow_.View(InputField(lastWindow_));
    const std::string prompt = field ? SafeText(field->label, promptSink_, LineBreaks::Replace) : "";
    int error = 0;
    switch (prompt_->Read(prompt, line, error)) {
    case LinePrompt::Result::Line:
        break;
    case LinePrompt::Result::End:
    case LinePrompt::Result::Stopped:
        return false;
    case LinePrompt::Result::Failed:
        return ReadFailed(error);
    }
    lineBytes_ = 0; // a terminal cannot be given back what was read from it
    if (line.size() > kLongestLine) {
        line.resize(kLongestLine);
        ReportCut();
    }
    return true;
}
#endif

bool LineDisplay::ReadFailed(int error)
{
    // A line cut short by the error was never typed whole: it is not answered.
    pending_.clear();
    scanned_ = 0;
    readFailed_ = true;
    Write(errors_, program_.name + ": read error: " + std::strerror(error) + "\n");
    return false;
}

void LineDisplay::ReportCut()
{
    Write(errors_, program_.name + ": a line longer than 1 MiB is cut there; the rest of it is dropped\n");
}

std::unique_ptr<Display> MakeLineDisplay(const ProgramInfo& program)
{
    return std::make_unique<LineDisplay>(STDIN_FILENO, stdout, stderr, program);
}

} // namespace kit
