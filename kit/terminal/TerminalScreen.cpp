#include "TerminalScreen.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

#include "CellText.h"
#include "LineEditor.h"

namespace kit {
namespace {

constexpr int kEscapeDelayMs = 25;
constexpr int kCharacterWaitMs = 100;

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

} // namespace

bool TerminalScreen::Open()
{
    // Multibyte text needs the person's character set; the rest of the locale stays "C".
    std::setlocale(LC_CTYPE, "");
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr)
        return false;
    set_term(screen_);
    set_escdelay(kEscapeDelayMs);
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
    if (!ReadCharacter(key))
        return false;
    if (key.kind == TerminalKey::Kind::Escape) {
        // Alt and a letter arrives as Escape and the letter together.
        TerminalKey next;
        if (ReadCharacter(next)) {
            if (next.kind == TerminalKey::Kind::Text && (next.text == "f" || next.text == "F"))
                key = { TerminalKey::Kind::Menu, {} };
            else
                unread_.push_back(std::move(next));
        }
    }
    return true;
}

void TerminalScreen::Suspend()
{
    def_prog_mode();
    endwin();
}

void TerminalScreen::Resume()
{
    // The next refresh puts curses's own modes back; the screen may have been resized or
    // written over meanwhile.
    Resize();
}

int TerminalScreen::ReadCode(bool wait)
{
    if (!unreadCodes_.empty()) {
        const int code = unreadCodes_.front();
        unreadCodes_.pop_front();
        return code;
    }
    if (!wait)
        return getch();
    // The rest of a character's bytes: they come together, but a slow link gets a moment.
    timeout(kCharacterWaitMs);
    const int code = getch();
    nodelay(stdscr, TRUE);
    return code;
}

bool TerminalScreen::ReadCharacter(TerminalKey& key)
{
    // Bytes, not get_wch: curses drops every key after a byte the locale cannot decode.
    const int first = ReadCode(false);
    if (first == ERR)
        return false;
    if (first > 0xFF) {
        key = FunctionKey(first);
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
        const int more = ReadCode(true);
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
    WriteOverlays();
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
    std::string plain;
    uncertain = false;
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
    for (std::size_t written = 0; written < out.size();) {
        const ssize_t n = write(STDOUT_FILENO, out.data() + written, out.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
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
    const int bottom = top + height - 1;
    const int right = left + width - 1;
    for (int row = top; row <= bottom; ++row) {
        Fill(row, left + 1, width - 2, A_NORMAL);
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

bool TerminalScreen::EditKey(LineEditor& editor, const TerminalKey& key)
{
    using Kind = TerminalKey::Kind;
    switch (key.kind) {
    case Kind::Text:
        editor.Insert(key.text);
        return true;
    case Kind::Left:
        editor.Left();
        return false;
    case Kind::Right:
        editor.Right();
        return false;
    case Kind::Home:
        editor.Home();
        return false;
    case Kind::End:
        editor.End();
        return false;
    case Kind::Backspace:
        return editor.Backspace();
    case Kind::Delete:
        return editor.Delete();
    case Kind::Control:
        // The shell's line-editing keys, where no menu item has taken them.
        if (key.IsControl('e')) {
            editor.End();
            return false;
        }
        if (key.IsControl('u'))
            return editor.DeleteToStart();
        if (key.IsControl('k'))
            return editor.DeleteToEnd();
        if (key.IsControl('w'))
            return editor.DeleteWordBefore();
        return false;
    default:
        return false;
    }
}

std::vector<std::string> TerminalScreen::Wrap(const std::string& text, int width)
{
    std::vector<std::string> lines;
    const int cells = std::max(1, width);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::size_t at = 0;
        do {
            // Only the start of the rest is measured, so a long text wraps in one pass: enough
            // bytes for one cell more than a line holds, ending between two characters.
            std::size_t take = 4 * std::size_t(cells + 2);
            std::string window;
            std::size_t within = 0;
            for (;;) {
                while (at + take < paragraph.size() && (static_cast<unsigned char>(paragraph[at + take]) & 0xC0) == 0x80)
                    ++take;
                window = paragraph.substr(at, take);
                within = BytesWithin(window, cells + 1);
                if (within < window.size() || at + window.size() >= paragraph.size())
                    break;
                take *= 2; // zero-width characters fill more bytes than their cells
            }
            if (at + window.size() >= paragraph.size() && BytesWithin(window, cells) == window.size()) {
                lines.push_back(window);
                break;
            }
            // A space just past the last cell still ends a line that fills it.
            std::size_t cut = window.substr(0, within).rfind(' ');
            std::size_t skip = 1;
            if (cut == std::string::npos || cut == 0) {
                cut = BytesWithin(window, cells);
                skip = 0;
                // A wide character in a one-cell box still moves on, shown cut.
                if (cut == 0)
                    cut = ClusterAt(window, 0).bytes;
            }
            lines.push_back(window.substr(0, cut));
            at += cut + skip;
        } while (at < paragraph.size());
        start = end + 1;
    }
    // A text ending in a line feed has no empty line to show after it.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace kit
