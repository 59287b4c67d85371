#include "kit/terminal/TerminalScreen.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "kit/display/DisplayInput.h"
#include "kit/terminal/CellText.h"

namespace kit {
namespace {

// How long curses waits after Escape for the rest of a sequence (an arrow's), before it takes
// the Escape key alone.
constexpr int kEscapeDelayMs = 25;
// How long the rest of a character's bytes, or of a sequence, may take to come.
constexpr int kCharacterWaitMs = 100;
constexpr int kReportWaitMs = 500; // for the terminal to say where its cursor is
constexpr std::size_t kLongestSequence = 256; // an escape sequence's parameters kept, at most

enum Pair : short {
    kFramePair = 1,
    kMenuBarPair,
    kMenuChosenPair,
    kFieldPair,
    kAnswerPair,
    kWarningPair,
    kInfoPair,
    kSelectionPair,
    kNoticePair,
};

// What a signal handler writes to give the terminal back, made while curses starts, and
// whether curses has the screen now (so there is anything to give back).
std::atomic<bool> screenTaken { false };
termios shellModes {};
bool haveShellModes = false;
char leaveBytes[512];
std::size_t leaveLength = 0;

// Modes a command may leave on that curses knows nothing of: mouse reporting of every kind,
// bracketed paste, and the cursor hidden.
const char kModesOff[] = "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?2004l";

void WriteAll(const char* bytes, std::size_t size)
{
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = write(STDOUT_FILENO, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
}

// The terminfo string `name`, or nothing where the terminal has none.
std::string Capability(const char* name)
{
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1))
        return {};
    std::string out;
    for (const char* at = value; *at;) {
        if (at[0] == '$' && at[1] == '<' && std::strchr(at, '>')) {
            at = std::strchr(at, '>') + 1; // padding, which no terminal of today needs
            continue;
        }
        out += *at++;
    }
    return out;
}

} // namespace

void TerminalScreen::RestoreForSignal()
{
    if (!screenTaken.exchange(false))
        return;
    // A background group may set the terminal's modes only with SIGTTOU blocked.
    sigset_t ttou, saved;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &saved);
    WriteAll(leaveBytes, leaveLength);
    if (haveShellModes)
        tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

bool TerminalScreen::Open()
{
    haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr)
        return false;
    set_term(screen_);
    const std::string leave = Capability("sgr0") + Capability("cnorm") + Capability("rmkx") + kModesOff
        + Capability("rmcup");
    leaveLength = std::min(leave.size(), sizeof leaveBytes);
    std::memcpy(leaveBytes, leave.data(), leaveLength);
    set_escdelay(kEscapeDelayMs);
    // Where the terminal's description names the paste's marks, curses gives them as keys.
    pasteStart_ = std::max(0, key_defined("\x1b[200~"));
    pasteEnd_ = std::max(0, key_defined("\x1b[201~"));
    raw(); // Ctrl+C, Ctrl+Q and Ctrl+S reach us as keys, not as signals or flow control
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // NO_COLOR, set to anything, asks for the look of a terminal without colours.
    const char* noColour = std::getenv("NO_COLOR");
    colours_ = (noColour == nullptr || *noColour == '\0') && has_colors() && start_color() == OK;
    if (colours_) {
        use_default_colors();
        init_pair(kFramePair, COLOR_CYAN, -1);
        init_pair(kMenuBarPair, COLOR_BLACK, COLOR_CYAN);
        init_pair(kMenuChosenPair, COLOR_WHITE, COLOR_BLUE);
        init_pair(kFieldPair, COLOR_BLACK, COLOR_WHITE);
        init_pair(kAnswerPair, COLOR_WHITE, COLOR_BLUE);
        init_pair(kWarningPair, COLOR_YELLOW, -1);
        init_pair(kInfoPair, COLOR_CYAN, -1);
        init_pair(kSelectionPair, COLOR_BLACK, COLOR_CYAN);
        init_pair(kNoticePair, COLOR_BLACK, COLOR_YELLOW);
    }
    getmaxyx(stdscr, rows_, columns_);
    // Curses flushes its output after every cursor move until it has once been ended and
    // taken up again, which splits a frame into dozens of writes that a terminal may show
    // half done. Ending it before anything is drawn makes every frame one write.
    Suspend();
    return true;
}

void TerminalScreen::Close()
{
    if (screen_ == nullptr)
        return;
    screenTaken = false;
    if (handedOver_) {
        // Ended while a command's screen was up: curses has given back all but that screen.
        const std::string leave = Capability("rmcup");
        WriteAll(leave.data(), leave.size());
        handedOver_ = false;
    }
    SetPasteMode(false);
    curs_set(1);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
}

void TerminalScreen::ReadSize()
{
    getmaxyx(stdscr, rows_, columns_);
}

void TerminalScreen::Resize()
{
    winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    getmaxyx(stdscr, rows_, columns_);
    clearok(curscr, TRUE);
}

namespace {

TerminalKey FunctionKey(int code)
{
    using Kind = TerminalKey::Kind;
    switch (code) {
    case KEY_ENTER:
        return { Kind::Enter, {} };
    case KEY_BTAB:
        return { Kind::BackTab, {} };
    case KEY_UP:
        return { Kind::Up, {} };
    case KEY_DOWN:
        return { Kind::Down, {} };
    case KEY_LEFT:
        return { Kind::Left, {} };
    case KEY_RIGHT:
        return { Kind::Right, {} };
    case KEY_HOME:
        return { Kind::Home, {} };
    case KEY_END:
        return { Kind::End, {} };
    case KEY_PPAGE:
        return { Kind::PageUp, {} };
    case KEY_NPAGE:
        return { Kind::PageDown, {} };
    case KEY_BACKSPACE:
        return { Kind::Backspace, {} };
    case KEY_DC:
        return { Kind::Delete, {} };
    case KEY_RESIZE:
        return { Kind::Resize, {} };
    default:
        return { code == KEY_F(10) ? Kind::Menu : Kind::None, {} };
    }
}

} // namespace

bool TerminalScreen::ReadKey(TerminalKey& key)
{
    if (!unread_.empty()) {
        key = std::move(unread_.front());
        unread_.pop_front();
        return true;
    }
    if (pasting_)
        return ReadPaste(key);
    if (!ReadCharacter(key))
        return false;
    if (key.kind == TerminalKey::Kind::Escape)
        ReadSequence(key);
    // A paste's start mark is no key: the paste's text, as far as it has come, is.
    if (pasting_ && key.kind == TerminalKey::Kind::None) {
        TerminalKey pasted;
        if (ReadPaste(pasted))
            key = std::move(pasted);
    }
    return true;
}

namespace {

// The bytes that end an escape sequence's parameters: CSI "ESC [ … final", where the final
// byte is 0x40-0x7E and the parameters and intermediates come before it.
bool IsFinal(int code)
{
    return code >= 0x40 && code <= 0x7E;
}


// A CSI sequence's meaning: `parameters` are what came between "[" and the final byte.
TerminalKey KeyOfControlSequence(const std::string& parameters, char final)
{
    using Kind = TerminalKey::Kind;
    const int number = std::atoi(parameters.c_str());
    // Modifiers ("1;5C" for Ctrl+Right) do not change what an arrow does here.
    switch (final) {
    case 'A':
        return { Kind::Up, {} };
    case 'B':
        return { Kind::Down, {} };
    case 'C':
        return { Kind::Right, {} };
    case 'D':
        return { Kind::Left, {} };
    case 'H':
        return { Kind::Home, {} };
    case 'F':
        return { Kind::End, {} };
    case 'Z':
        return { Kind::BackTab, {} };
    case '~':
        switch (number) {
        case 1:
        case 7:
            return { Kind::Home, {} };
        case 4:
        case 8:
            return { Kind::End, {} };
        case 3:
            return { Kind::Delete, {} };
        case 5:
            return { Kind::PageUp, {} };
        case 6:
            return { Kind::PageDown, {} };
        case 21:
            return { Kind::Menu, {} }; // F10
        default:
            return { Kind::None, {} };
        }
    case 'u': {
        // A key in the "CSI code ; modifiers u" form (kitty's, fixterms'): the character, and
        // Ctrl (a modifier of 5: 1 + 4) as the Ctrl key the terminal would send.
        if (parameters.empty() || parameters[0] < '0' || parameters[0] > '9')
            return { Kind::None, {} };
        const std::size_t semicolon = parameters.find(';');
        const int modifiers = semicolon == std::string::npos ? 1 : std::atoi(parameters.c_str() + semicolon + 1);
        const bool ctrl = modifiers > 0 && ((modifiers - 1) & 4) != 0;
        const bool alt = modifiers > 0 && ((modifiers - 1) & 2) != 0;
        char32_t code = char32_t(number);
        if (ctrl && code >= 'a' && code <= 'z')
            code = code - 'a' + 1;
        else if (ctrl && code >= 'A' && code <= 'Z')
            code = code - 'A' + 1;
        if (alt && (code == 'f' || code == 'F'))
            return { Kind::Menu, {} };
        if (code > 0x7F)
            return { Kind::None, {} }; // the terminal's encoding of it is not known here
        return KeyOfCharacter(code);
    }
    default:
        return { Kind::None, {} };
    }
}

} // namespace

bool TerminalScreen::ReadSequence(TerminalKey& key)
{
    using Kind = TerminalKey::Kind;
    const int introducer = ReadCode(Wait::No);
    if (introducer == ERR)
        return false;
    if (introducer == 'f' || introducer == 'F') {
        key = { Kind::Menu, {} }; // Alt+F
        return true;
    }
    if (introducer == '[') {
        std::string parameters;
        for (;;) {
            const int code = ReadCode(Wait::AMoment);
            if (code == ERR || code > 0xFF) {
                // Cut short: what came is dropped; a key after it is read afresh.
                if (code != ERR)
                    unreadCodes_.push_front(code);
                key = { Kind::None, {} };
                return true;
            }
            if (parameters.empty() && code == 'M') {
                // A mouse report in the old form: three bytes follow, none of them a final.
                for (int i = 0; i < 3; ++i)
                    ReadCode(Wait::AMoment);
                key = { Kind::None, {} };
                return true;
            }
            if (IsFinal(code)) {
                if (code == '~' && (parameters == "200" || parameters == "201")) {
                    pasting_ = parameters == "200"; // an end without a start is dropped
                    cursesDrained_ = false;
                    pastedLine_ = 0;
                    lastWasReturn_ = false;
                    key = { Kind::None, {} };
                    return true;
                }
                key = KeyOfControlSequence(parameters, char(code));
                return true;
            }
            if (parameters.size() < kLongestSequence)
                parameters += char(code);
        }
    }
    if (introducer == 'O') {
        // SS3: the keypad's and some terminals' arrows, Home, End and Enter.
        const int code = ReadCode(Wait::AMoment);
        switch (code) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'H':
        case 'F':
            key = KeyOfControlSequence({}, char(code));
            return true;
        case 'M':
            key = { Kind::Enter, {} };
            return true;
        default:
            if (code > 0xFF)
                unreadCodes_.push_front(code);
            key = { Kind::None, {} };
            return true;
        }
    }
    if (introducer == ']' || introducer == 'P' || introducer == '_' || introducer == '^' || introducer == 'X') {
        // A string (a colour report, a title): up to BEL or ESC \, all of it dropped.
        for (int previous = 0;;) {
            const int code = ReadCode(Wait::AMoment);
            if (code == ERR || code == 0x07 || (previous == 0x1B && code == '\\'))
                break;
            previous = code;
        }
        key = { Kind::None, {} };
        return true;
    }
    // Alt and another key, or Escape pressed before a key: both keys, as they came.
    unreadCodes_.push_front(introducer);
    return false;
}

bool TerminalScreen::ReadPaste(TerminalKey& key)
{
    using Kind = TerminalKey::Kind;
    std::string text;
    for (;;) {
        if (pastedLine_ >= kLongestLine && cursesDrained_ && unreadCodes_.empty() && rawAt_ < raw_.size()) {
            // The rest of a line that was cut goes at once, up to what may end it.
            const std::size_t end = raw_.find_first_of("\r\n\x1b", rawAt_);
            pasteCut_ = true;
            rawAt_ = end == std::string::npos ? raw_.size() : end;
            if (rawAt_ == raw_.size())
                continue;
        }
        const int code = ReadCode(Wait::No);
        if (code == ERR)
            break;
        if (code == pasteEnd_ && pasteEnd_ != 0) {
            EndPaste();
            break;
        }
        if (code == 0x1B) {
            // The end mark, ESC [ 2 0 1 ~; any other escape inside a paste is dropped.
            std::deque<int> seen;
            static const char end[] = "[201~";
            bool ended = true;
            for (const char* at = end; *at; ++at) {
                const int next = ReadCode(Wait::AMoment);
                if (next == ERR)
                    break;
                seen.push_back(next);
                if (next != *at) {
                    ended = false;
                    break;
                }
            }
            if (ended && seen.size() == sizeof end - 1) {
                EndPaste();
                break;
            }
            // What followed the escape is pasted text after all.
            for (auto at = seen.rbegin(); at != seen.rend(); ++at)
                unreadCodes_.push_front(*at);
            continue;
        }
        if (code == '\r' || code == '\n') {
            // A line break ends the line as Enter would; CR LF is one.
            const bool secondHalf = code == '\n' && lastWasReturn_;
            lastWasReturn_ = code == '\r';
            if (secondHalf)
                continue;
            if (!text.empty()) {
                unreadCodes_.push_front(code);
                lastWasReturn_ = false;
                break;
            }
            pastedLine_ = 0;
            key = { Kind::Enter, {}, true };
            return true;
        }
        lastWasReturn_ = false;
        // A function key, or a control character other than a tab, types nothing in a paste.
        if (code > 0xFF || (code < 0x20 && code != '\t') || code == 0x7F)
            continue;
        if (pastedLine_ >= kLongestLine) {
            pasteCut_ = true;
            continue;
        }
        text += char(code);
        ++pastedLine_;
    }
    if (text.empty())
        return false;
    key = { Kind::Text, std::move(text), true };
    return true;
}

bool TerminalScreen::TakePasteCut()
{
    return std::exchange(pasteCut_, false);
}

void TerminalScreen::SetPasteMode(bool on)
{
    if (on == pasteMode_)
        return;
    pasteMode_ = on;
    const char* mode = on ? "\x1b[?2004h" : "\x1b[?2004l";
    WriteAll(mode, std::strlen(mode));
}

void TerminalScreen::Suspend()
{
    screenTaken = false;
    SetPasteMode(false);
    def_prog_mode();
    endwin();
    keypadMode_ = false; // endwin ends it
}

void TerminalScreen::Resume()
{
    // Whatever the terminal was left in meanwhile (a command that hid the cursor or asked for
    // mouse reports) is put back first, and the cursor is shown until a frame hides it.
    const std::string reset = kModesOff + Capability("cnorm");
    WriteAll(reset.data(), reset.size());
    cursorShown_ = true;
    handedOver_ = false;
    // The next refresh puts curses's own modes back; the screen may have been resized or
    // written over meanwhile.
    Resize();
}

void TerminalScreen::HandOverForCommand()
{
    Suspend();
    const std::string blank = Capability("smcup") + Capability("clear") + Capability("cnorm");
    WriteAll(blank.data(), blank.size());
    // That screen is ours to leave, on a signal or at the end, though curses has ended.
    handedOver_ = true;
    screenTaken = true;
}

bool TerminalScreen::CommandPrinted()
{
    termios modes {};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_lflag &= tcflag_t(~(ICANON | ECHO));
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    WriteAll("\x1b[6n", 4); // where is the cursor? The answer is ESC [ row ; column R
    std::string read;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReportWaitMs);
    std::size_t answer = std::string::npos;
    int row = 0, column = 0;
    while (answer == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd input { STDIN_FILENO, POLLIN, 0 };
        if (left.count() <= 0 || poll(&input, 1, int(left.count())) <= 0)
            break;
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0)
            break;
        read.append(bytes, std::size_t(n));
        for (std::size_t at = read.find("\x1b["); at != std::string::npos; at = read.find("\x1b[", at + 1)) {
            char end = 0;
            int consumed = 0;
            if (std::sscanf(read.c_str() + at, "\x1b[%d;%d%c%n", &row, &column, &end, &consumed) == 3 && end == 'R') {
                read.erase(at, std::size_t(consumed));
                answer = at;
                break;
            }
        }
    }
    // Keys typed while the command ran are the window's, in their order.
    for (auto at = read.rbegin(); at != read.rend(); ++at)
        unreadCodes_.push_front(static_cast<unsigned char>(*at));
    promptColumn_ = answer == std::string::npos ? 0 : column;
    // A terminal that does not say (a test's pseudo-terminal, mostly) is not kept waiting for
    // a key that a script would never press.
    return answer != std::string::npos && (row != 1 || column != 1);
}

void TerminalScreen::PromptAfterCommand()
{
    // On a line of its own, under what was printed.
    const std::string prompt = (promptColumn_ == 1 ? "" : "\r\n") + Capability("rev") + "Press Enter to return to the window" + Capability("sgr0");
    WriteAll(prompt.data(), prompt.size());
}

void TerminalScreen::TakePromptKey()
{
    char bytes[256];
    for (pollfd input { STDIN_FILENO, POLLIN, 0 }; poll(&input, 1, 0) > 0 && (input.revents & POLLIN);)
        if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0)
            break;
}

int TerminalScreen::ReadCode(Wait wait)
{
    if (!unreadCodes_.empty()) {
        const int code = unreadCodes_.front();
        unreadCodes_.pop_front();
        return code;
    }
    if (pasting_ && cursesDrained_)
        return ReadDirect(wait);
    int code = ERR;
    if (wait == Wait::No) {
        code = getch();
    } else {
        // The rest of a character's bytes: they come together, but a slow link gets a moment.
        timeout(kCharacterWaitMs);
        code = getch();
        nodelay(stdscr, TRUE);
    }
    if (code == ERR && pasting_) {
        // Curses holds nothing more: the paste is read straight from the terminal now.
        cursesDrained_ = true;
        return ReadDirect(Wait::No);
    }
    return code;
}

int TerminalScreen::ReadDirect(Wait wait)
{
    if (rawAt_ < raw_.size())
        return static_cast<unsigned char>(raw_[rawAt_++]);
    raw_.clear();
    rawAt_ = 0;
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    if (poll(&input, 1, wait == Wait::AMoment ? kCharacterWaitMs : 0) <= 0 || !(input.revents & POLLIN))
        return ERR;
    raw_.resize(1 << 16);
    const ssize_t n = read(STDIN_FILENO, raw_.data(), raw_.size());
    raw_.resize(n > 0 ? std::size_t(n) : 0);
    return raw_.empty() ? ERR : static_cast<unsigned char>(raw_[rawAt_++]);
}

void TerminalScreen::EndPaste()
{
    pasting_ = false;
    cursesDrained_ = false;
    // What came after the paste in the same read is read as keys, before what curses has.
    for (; rawAt_ < raw_.size(); ++rawAt_)
        unreadCodes_.push_back(static_cast<unsigned char>(raw_[rawAt_]));
    raw_.clear();
    rawAt_ = 0;
}

bool TerminalScreen::ReadCharacter(TerminalKey& key)
{
    // Bytes, not get_wch: curses drops every key after a byte the locale cannot decode.
    const int first = ReadCode(Wait::No);
    if (first == ERR)
        return false;
    if (first == KEY_MOUSE) {
        // Curses takes a mouse report's start (kmous) for a key but leaves its rest unread,
        // as mouse reporting was never asked for: drop the rest, so none of it types.
        const char* start = tigetstr("kmous");
        const bool sgr = start != nullptr && start != reinterpret_cast<const char*>(-1) && std::strchr(start, '<');
        for (int i = 0, code; (code = ReadCode(Wait::AMoment)) != ERR; ++i) {
            if (sgr ? (code == 'M' || code == 'm' || i >= int(kLongestSequence)) : i == 2)
                break;
        }
        key = { TerminalKey::Kind::None, {} };
        return true;
    }
    if (first > 0xFF) {
        key = FunctionKey(first);
        if (pasteStart_ != 0 && first == pasteStart_) {
            pasting_ = true;
            cursesDrained_ = false;
            pastedLine_ = 0;
            lastWasReturn_ = false;
        }
        return true;
    }
    if (first < 0x80) {
        key = KeyOfCharacter(char32_t(first));
        return true;
    }
    // A typed character keeps the bytes the terminal sent, in its encoding, so the program
    // gets what the same keys would give it through a pipe.
    std::string bytes(1, char(first));
    for (;;) {
        const LocaleCharacter character = DecodeLocale(bytes);
        if (!character.incomplete) {
            // What the character did not take starts the next one.
            for (std::size_t i = bytes.size(); i > character.bytes; --i)
                unreadCodes_.push_front(static_cast<unsigned char>(bytes[i - 1]));
            key = KeyOfCharacter(character.code);
            if (key.kind == TerminalKey::Kind::Text)
                key.text = bytes.substr(0, character.bytes);
            return true;
        }
        const int more = ReadCode(Wait::AMoment);
        if (more == ERR || more > 0xFF) {
            // Cut short: the first byte is one undecodable byte, and the rest is read afresh.
            if (more != ERR)
                unreadCodes_.push_front(more);
            for (std::size_t i = bytes.size(); i > 1; --i)
                unreadCodes_.push_front(static_cast<unsigned char>(bytes[i - 1]));
            key = { TerminalKey::Kind::Text, bytes.substr(0, 1) };
            return true;
        }
        bytes += char(more);
    }
}

void TerminalScreen::UnreadKey(const TerminalKey& key)
{
    unread_.push_front(key);
}

attr_t TerminalScreen::LookOf(Look look) const
{
    if (colours_) {
        switch (look) {
        case Look::Frame:
            return COLOR_PAIR(kFramePair);
        case Look::Title:
            return COLOR_PAIR(kFramePair) | A_BOLD;
        case Look::MenuBar:
            return COLOR_PAIR(kMenuBarPair);
        case Look::MenuChosen:
            return COLOR_PAIR(kMenuChosenPair) | A_BOLD;
        case Look::Field:
            return COLOR_PAIR(kFieldPair);
        case Look::Answer:
            return COLOR_PAIR(kAnswerPair) | A_BOLD;
        case Look::Button:
            return A_BOLD;
        case Look::FocusedButton:
            return COLOR_PAIR(kMenuChosenPair) | A_BOLD;
        case Look::Warning:
            return COLOR_PAIR(kWarningPair) | A_BOLD;
        case Look::Info:
            return COLOR_PAIR(kInfoPair) | A_BOLD;
        case Look::Selection:
            return COLOR_PAIR(kSelectionPair);
        case Look::Notice:
            return COLOR_PAIR(kNoticePair);
        }
    }
    switch (look) {
    case Look::Frame:
        return A_NORMAL;
    case Look::Title:
    case Look::Button:
    case Look::Warning:
    case Look::Info:
        return A_BOLD;
    case Look::MenuBar:
    case Look::Selection:
    case Look::Notice:
    case Look::FocusedButton:
        return A_REVERSE;
    case Look::MenuChosen:
        return A_BOLD;
    case Look::Field:
    case Look::Answer:
        return A_UNDERLINE;
    }
    return A_NORMAL;
}

void TerminalScreen::BeginFrame()
{
    getmaxyx(stdscr, rows_, columns_);
    cursorRow_ = -1;
    cursorColumn_ = -1;
    erase();
    overlays_.clear();
}

void TerminalScreen::PlaceCursor(int row, int column)
{
    cursorRow_ = row;
    cursorColumn_ = column;
}

void TerminalScreen::HideCursor()
{
    cursorRow_ = -1;
}

void TerminalScreen::EndFrame()
{
    const bool show = cursorRow_ >= 0 && cursorRow_ < rows_ && cursorColumn_ >= 0 && cursorColumn_ < columns_;
    if (show)
        move(cursorRow_, cursorColumn_);
    else
        move(std::max(0, rows_ - 1), 0);
    // curs_set writes at once: hidden before the frame, shown after it, so the cursor never
    // shows where it does not belong, and only a change costs a write beside the frame's own.
    if (!show && cursorShown_) {
        curs_set(0);
        cursorShown_ = false;
    }
    // What an overlay wrote is not what curses holds there: those rows are drawn afresh.
    for (int row : overlaidRows_)
        if (row < rows_)
            wredrawln(stdscr, row, 1);
    refresh();
    screenTaken = true;
    // Curses asks for the keypad's keys again only as it next reads a key: asked with the
    // frame, a key pressed as soon as the frame shows comes as curses expects it.
    if (!keypadMode_) {
        keypad(stdscr, TRUE);
        keypadMode_ = true;
    }
    WriteOverlays();
    SetPasteMode(true);
    if (show && !cursorShown_) {
        curs_set(1);
        cursorShown_ = true;
    }
}

namespace {

// Where the overlay's bytes collect: vid_puts hands them over one at a time, with no context.
std::string* overlayBytes = nullptr;

int CollectByte(int byte)
{
    *overlayBytes += char(byte);
    return byte;
}

// A terminfo string with its parameters filled in and its padding ("$<5>") left out, as
// terminals that need padding are long gone.
void AppendCapability(std::string& out, const char* capability)
{
    if (capability == nullptr || capability == reinterpret_cast<const char*>(-1))
        return;
    for (const char* at = capability; *at;) {
        if (at[0] == '$' && at[1] == '<') {
            const char* end = std::strchr(at, '>');
            if (end) {
                at = end + 1;
                continue;
            }
        }
        out += *at++;
    }
}

void AppendMove(std::string& out, int row, int column)
{
    static const char* const cup = tigetstr("cup");
    if (cup == nullptr || cup == reinterpret_cast<const char*>(-1))
        return;
    AppendCapability(out, tparm(cup, row, column, 0, 0, 0, 0, 0, 0, 0));
}

// `shown` with each uncertain cluster as blanks: what curses holds under an overlay.
std::string Placeholder(const std::string& shown, bool& uncertain)
{
    uncertain = false;
    if (PrintableAscii(shown))
        return shown;
    std::string plain;
    for (std::size_t offset = 0; offset < shown.size();) {
        const TextCluster cluster = ClusterAt(shown, offset);
        if (cluster.uncertain) {
            plain.append(std::size_t(cluster.cells), ' ');
            uncertain = true;
        } else {
            plain.append(shown, offset, cluster.bytes);
        }
        offset += cluster.bytes;
    }
    return plain;
}

} // namespace

void TerminalScreen::WriteOverlays()
{
    overlaidRows_.clear();
    if (overlays_.empty())
        return;
    std::string out;
    overlayBytes = &out;
    for (const Overlay& overlay : overlays_) {
        overlaidRows_.push_back(overlay.row);
        // vid_puts also tells curses what the terminal's attributes now are.
        vid_puts(overlay.look & ~A_COLOR, short(PAIR_NUMBER(overlay.look)), nullptr, CollectByte);
        AppendMove(out, overlay.row, overlay.column);
        out.append(std::size_t(CellsOf(overlay.shown)), ' ');
        int at = 0;
        bool placed = false; // the terminal's cursor is where this cluster starts
        for (std::size_t offset = 0; offset < overlay.shown.size();) {
            const TextCluster cluster = ClusterAt(overlay.shown, offset);
            if (!placed)
                AppendMove(out, overlay.row, overlay.column + at);
            if (cluster.uncertain && at + cluster.widest > overlay.room)
                out.append(std::size_t(cluster.cells), ' '); // drawn wider, it would spill out
            else
                out.append(overlay.shown, offset, cluster.bytes);
            placed = !cluster.uncertain;
            at += cluster.cells;
            offset += cluster.bytes;
        }
    }
    vid_puts(A_NORMAL, 0, nullptr, CollectByte);
    // Back where curses left the cursor, so its next frame starts from where it thinks.
    int row = 0, column = 0;
    getyx(stdscr, row, column);
    AppendMove(out, row, column);
    overlayBytes = nullptr;
    WriteAll(out.data(), out.size());
}

void TerminalScreen::Put(int row, int column, const std::string& text, int cells, attr_t look)
{
    if (row < 0 || row >= rows_ || cells <= 0)
        return;
    std::size_t skip = 0;
    if (column < 0) {
        skip = std::size_t(-column);
        cells += column;
        column = 0;
    }
    cells = std::min(cells, columns_ - column);
    if (cells <= 0)
        return;
    const std::string shown = FitCells(text, int(skip), cells);
    bool uncertain = false;
    const std::string plain = Placeholder(shown, uncertain);
    if (uncertain)
        overlays_.push_back({ row, column, cells, shown, look });
    attrset(look);
    mvaddnstr(row, column, plain.c_str(), int(plain.size()));
    attrset(A_NORMAL);
}

void TerminalScreen::Fill(int row, int column, int cells, attr_t look)
{
    Put(row, column, std::string(std::size_t(std::max(0, cells)), ' '), cells, look);
}

void TerminalScreen::PutSymbol(int row, int column, chtype symbol, attr_t look)
{
    if (row >= 0 && row < rows_ && column >= 0 && column < columns_)
        mvaddch(row, column, symbol | look);
}

void TerminalScreen::DrawBox(int top, int left, int height, int width, attr_t look)
{
    if (height < 2 || width < 2)
        return;
    for (int row = top; row < top + height; ++row)
        Fill(row, left + 1, width - 2, A_NORMAL);
    DrawBorder(top, left, height, width, look);
}

void TerminalScreen::DrawBorder(int top, int left, int height, int width, attr_t look)
{
    if (height < 2 || width < 2)
        return;
    const int bottom = top + height - 1;
    const int right = left + width - 1;
    for (int row = top; row <= bottom; ++row) {
        PutSymbol(row, left, ACS_VLINE, look);
        PutSymbol(row, right, ACS_VLINE, look);
    }
    for (int column = left + 1; column < right; ++column) {
        PutSymbol(top, column, ACS_HLINE, look);
        PutSymbol(bottom, column, ACS_HLINE, look);
    }
    PutSymbol(top, left, ACS_ULCORNER, look);
    PutSymbol(top, right, ACS_URCORNER, look);
    PutSymbol(bottom, left, ACS_LLCORNER, look);
    PutSymbol(bottom, right, ACS_LRCORNER, look);
}

} // namespace kit
