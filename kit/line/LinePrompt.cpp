#include "kit/line/LinePrompt.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>
#include <fcntl.h>
#include <histedit.h>
#include <poll.h>
#include <termios.h>
#include <type_traits>
#include <unistd.h>

#include "kit/line/WriteWhole.h"
#include "kit/messaging/WakePipe.h"

namespace kit {
namespace {

constexpr int kHistorySize = 1000;
// A byte that does not decode travels as one of these, which no decoder produces (lone low
// surrogates), and leaves as the byte it was.
constexpr wchar_t kRawByte = 0xDC00;

// What the signal handlers need; one editor at a time has the terminal. A signal is handled
// on whichever thread the kernel picks, so the flags are atomics (lock-free, so safe in a
// handler): the prompt's thread sets the descriptors and modes before it publishes `editing`
// or `signalWake`, and a handler reads them only after it has seen those.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<WakePipe*>::is_always_lock_free);
int terminalFd = -1;
int echoFd = -1;
termios terminalModes; // the terminal's own modes, as they were before the editor
std::atomic<int> editing { 0 }; // a line is being typed: the terminal is in the editor's modes
std::atomic<int> resized { 0 };
std::atomic<int> continued { 0 };
std::atomic<WakePipe*> signalWake { nullptr };

constexpr std::array kHandled = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH };
struct sigaction previousActions[std::size(kHandled)];
bool installed[std::size(kHandled)];

size_t Slot(int signal)
{
    for (size_t i = 0; i < kHandled.size(); ++i)
        if (kHandled[i] == signal)
            return i;
    return 0;
}

// Does what `signal` did before the editor took it: the program's own handler, or the
// default action (which may end or stop the program right here).
void PassOn(int signal)
{
    const struct sigaction& previous = previousActions[Slot(signal)];
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL) {
        previous.sa_handler(signal);
        return;
    }
    if (previous.sa_flags & SA_SIGINFO) {
        siginfo_t info {};
        info.si_signo = signal;
        previous.sa_sigaction(signal, &info, nullptr);
        return;
    }
    struct sigaction ours;
    sigaction(signal, &previous, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr); // the default action happens here
    sigprocmask(SIG_BLOCK, &only, nullptr);
    sigaction(signal, &ours, nullptr);
}

void OnSignal(int signal)
{
    const int savedErrno = errno;
    WakePipe* const wake = signalWake.load(std::memory_order_acquire);
    if (signal == SIGWINCH) {
        resized.store(1);
        if (wake != nullptr)
            wake->Wake();
        if (previousActions[Slot(signal)].sa_handler != SIG_DFL)
            PassOn(signal);
        errno = savedErrno;
        return;
    }
    termios editorModes;
    // Outside a line the terminal has its own modes already, and may belong to a command
    // (touching it from the background would stop the program).
    const bool typing = editing.load(std::memory_order_acquire) && tcgetattr(terminalFd, &editorModes) == 0;
    if (typing)
        tcsetattr(terminalFd, TCSANOW, &terminalModes);
    // The half-typed line stays on screen; whatever comes next starts a line of its own
    // (after Ctrl+C the shell starts one itself).
    if (typing && signal != SIGINT) {
        const char lineFeed = '\n';
        [[maybe_unused]] const ssize_t wrote = write(echoFd, &lineFeed, 1);
    }
    PassOn(signal);
    // Still here. After a stop the program goes on (fg): the editor takes the terminal again.
    // Any other signal is most likely waiting to end the program as this handler returns
    // (the program's handler raises it again), so the terminal keeps its own modes.
    if (typing && signal == SIGTSTP)
        tcsetattr(terminalFd, TCSANOW, &editorModes);
    continued.store(1);
    if (wake != nullptr)
        wake->Wake();
    errno = savedErrno;
}

void InstallHandlers()
{
    for (size_t i = 0; i < kHandled.size(); ++i) {
        struct sigaction ours { };
        ours.sa_handler = OnSignal;
        sigfillset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        installed[i] = sigaction(kHandled[i], nullptr, &previousActions[i]) == 0
            && previousActions[i].sa_handler != SIG_IGN && sigaction(kHandled[i], &ours, nullptr) == 0;
    }
}

void RemoveHandlers()
{
    for (size_t i = 0; i < kHandled.size(); ++i)
        if (installed[i])
            sigaction(kHandled[i], &previousActions[i], nullptr);
}

// libedit is opened the first time a person's terminal needs the prompt, not when the program
// starts: a pipe, the full-screen terminal and the desktop never load it, nor the libbsd and
// libmd it brings (some tenths of a millisecond at every start).
struct Editline {
    decltype(&el_init) init;
    decltype(&el_end) end;
    decltype(&el_set) set;
    decltype(&el_wset) wset;
    decltype(&el_get) get;
    decltype(&el_source) source;
    decltype(&el_resize) resize;
    decltype(&el_wgets) wgets;
    decltype(&history_winit) historyInit;
    decltype(&history_wend) historyEnd;
    decltype(&history_w) history;
};

const Editline* OpenEditline()
{
    static const Editline* const opened = []() -> const Editline* {
        void* library = dlopen(KIT_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        static Editline functions;
        bool found = true;
        const auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            found = found && function != nullptr;
        };
        bind(functions.init, "el_init");
        bind(functions.end, "el_end");
        bind(functions.set, "el_set");
        bind(functions.wset, "el_wset");
        bind(functions.get, "el_get");
        bind(functions.source, "el_source");
        bind(functions.resize, "el_resize");
        bind(functions.wgets, "el_wgets");
        bind(functions.historyInit, "history_winit");
        bind(functions.historyEnd, "history_wend");
        bind(functions.history, "history_w");
        if (!found) {
            dlclose(library);
            return nullptr;
        }
        return &functions;
    }();
    return opened;
}

// Only a LinePrompt calls it, and one is made only where Available() said yes.
const Editline& Edit()
{
    return *OpenEditline();
}

} // namespace

bool LinePrompt::Available()
{
    return OpenEditline() != nullptr;
}

LinePrompt::LinePrompt(int input, std::FILE* echo, int stop, const std::string& program)
    : input_(input)
    , stop_(stop)
    , locale_(newlocale(LC_CTYPE_MASK, "", locale_t(0)))
    , signalled_(std::make_unique<WakePipe>())
{
    if (locale_ == locale_t(0))
        locale_ = newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    tcgetattr(input, &terminalModes); // before the editor may set any of its own
    // Only this thread decodes keys by the person's locale; the program's stays as it is.
    const locale_t previous = uselocale(locale_);
    // The editor's own note on a TERM it does not know is left out: the program says why it
    // reads lines, in its own words.
    std::FILE* quiet = std::fopen("/dev/null", "we");
    editor_ = Edit().init(program.c_str(), stdin, echo, quiet ? quiet : stderr);
    if (quiet) {
        Edit().set(editor_, EL_SETFP, 2, stderr);
        std::fclose(quiet);
    }
    Edit().set(editor_, EL_CLIENTDATA, this);
    Edit().set(editor_, EL_GETCFN, &LinePrompt::ReadCharacter);
    Edit().set(editor_, EL_PROMPT, &LinePrompt::Prompt);
    Edit().set(editor_, EL_EDITOR, "emacs");
    // As a shell binds them: Ctrl+R searches back as one types, Ctrl+W deletes a word.
    Edit().set(editor_, EL_BIND, "^R", "em-inc-search-prev", nullptr);
    Edit().set(editor_, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
    history_ = Edit().historyInit();
    HistEventW event;
    Edit().history(history_, &event, H_SETSIZE, kHistorySize);
    Edit().history(history_, &event, H_SETUNIQUE, 1); // a line said twice running is recalled once
    Edit().wset(editor_, EL_HIST, Edit().history, history_);
    Edit().source(editor_, nullptr); // ~/.editrc, as other programs with libedit read it
    uselocale(previous);

    terminalFd = input;
    echoFd = fileno(echo);
    signalWake.store(signalled_.get(), std::memory_order_release);
    InstallHandlers();
}

LinePrompt::~LinePrompt()
{
    RemoveHandlers();
    signalWake.store(nullptr);
    terminalFd = -1;
    Edit().end(editor_);
    Edit().historyEnd(history_);
    freelocale(locale_);
}

const char* LinePrompt::Prompt(EditLine* editor)
{
    LinePrompt* self = nullptr;
    Edit().get(editor, EL_CLIENTDATA, &self);
    return self->prompt_.c_str();
}

LinePrompt::Result LinePrompt::Read(const std::string& prompt, std::string& line, int& error)
{
    prompt_ = prompt;
    const locale_t previous = uselocale(locale_);
    stopped_ = false;
    error_ = 0;
    editing.store(1, std::memory_order_release);
    int count = 0;
    const wchar_t* typed = Edit().wgets(editor_, &count);
    editing.store(0);
    Result result = Result::Line;
    if (stopped_) {
        result = Result::Stopped;
    } else if (error_ != 0) {
        result = Result::Failed;
        error = error_;
    } else if (typed == nullptr || count <= 0) {
        // Ctrl+D leaves the cursor after the prompt; the shell's prompt starts a line of its own.
        result = Result::End;
        WriteWhole(echoFd, "\n");
    } else {
        std::wstring wide(typed, size_t(count));
        if (!wide.empty() && wide.back() == L'\n')
            wide.pop_back();
        if (!wide.empty()) {
            HistEventW event;
            Edit().history(history_, &event, H_ENTER, wide.c_str());
        }
        line.clear();
        std::mbstate_t state {};
        char bytes[MB_LEN_MAX];
        for (const wchar_t character : wide) {
            if (character >= kRawByte + 0x80 && character <= kRawByte + 0xFF) {
                line += char(character - kRawByte);
                continue;
            }
            const size_t length = std::wcrtomb(bytes, character, &state);
            if (length == size_t(-1)) {
                line += '?';
                state = {};
            } else {
                line.append(bytes, length);
            }
        }
    }
    uselocale(previous);
    return result;
}

int LinePrompt::ReadCharacter(EditLine* editor, wchar_t* character)
{
    LinePrompt* self = nullptr;
    Edit().get(editor, EL_CLIENTDATA, &self);
    return self->NextCharacter(character);
}

int LinePrompt::NextCharacter(wchar_t* character)
{
    std::mbstate_t state {};
    char bytes[MB_LEN_MAX];
    size_t have = 0;
    for (;;) {
        unsigned char byte;
        if (!undecoded_.empty()) {
            byte = static_cast<unsigned char>(undecoded_.front());
            undecoded_.erase(0, 1);
        } else if (const int got = NextByte(byte); got != 1) {
            return got == -2 ? 0 : got; // stopped reads as the end, and Read says which
        }
        if (byte == 0 && have == 0 && terminalModes.c_cc[VEOF] != _POSIX_VDISABLE) {
            // Ctrl+D typed while the terminal had its own modes (during an answer) waits in
            // it as a NUL once the editor has the terminal: it still ends the input.
            *character = wchar_t(terminalModes.c_cc[VEOF]);
            return 1;
        }
        bytes[have++] = char(byte);
        wchar_t decoded;
        const size_t length = std::mbrtowc(&decoded, bytes + have - 1, 1, &state);
        if (length == size_t(-2) && have < sizeof bytes)
            continue;
        if (length == size_t(-1) || length == size_t(-2)) {
            // The first byte alone goes as it came; the rest are decoded afresh.
            *character = kRawByte + static_cast<unsigned char>(bytes[0]);
            undecoded_.insert(0, bytes + 1, have - 1);
            return 1;
        }
        *character = decoded;
        return 1;
    }
}

int LinePrompt::NextByte(unsigned char& byte)
{
    for (;;) {
        if (resized.exchange(0)) {
            Edit().resize(editor_);
        }
        if (continued.exchange(0)) {
            Edit().set(editor_, EL_REFRESH);
        }
        pollfd fds[3] = { { input_, POLLIN, 0 }, { stop_, POLLIN, 0 }, { signalled_->ReadEnd(), POLLIN, 0 } };
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return -1;
        }
        if (fds[1].revents & POLLIN) {
            stopped_ = true;
            return -2;
        }
        if (fds[2].revents & POLLIN) {
            signalled_->Drain();
            continue;
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t got = read(input_, &byte, 1);
        if (got == 1)
            return 1;
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got < 0 && errno != EIO) {
            error_ = errno;
            return -1;
        }
        return 0; // the end of the input, or a terminal that hung up (EIO)
    }
}

} // namespace kit
