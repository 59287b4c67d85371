#include "TerminalDisplay.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <future>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <curses.h>

#include "AlertBoard.h"
#include "CellGeometry.h"
#include "DisplayInput.h"
#include "LineEditor.h"
#include "MimeType.h"
#include "PanelSession.h"
#include "WakePipe.h"

namespace kit {
namespace {

// Signals only raise flags and wake the display's thread, which acts on them.
std::atomic<const WakePipe*> signalWake { nullptr };
volatile std::sig_atomic_t quitSignals = 0;
volatile std::sig_atomic_t resizeSignals = 0;

void OnQuitSignal(int)
{
    quitSignals = quitSignals + 1;
    if (const WakePipe* wake = signalWake.load())
        wake->Wake();
}

void OnResizeSignal(int)
{
    resizeSignals = resizeSignals + 1;
    if (const WakePipe* wake = signalWake.load())
        wake->Wake();
}

constexpr int kQuitSignals[] = { SIGINT, SIGTERM, SIGHUP };
constexpr int kEscape = 27;
constexpr int kEscapeDelayMs = 25;

int Ctrl(char letter)
{
    return letter & 0x1f;
}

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

enum class Look {
    Frame,
    Title,
    MenuBar,
    MenuChosen,
    Field,
    Answer,
    Button,
    FocusedButton,
    Warning,
    Info,
    Selection,
    Notice
};

std::string Utf8FromWide(wchar_t c)
{
    const auto code = std::uint32_t(c);
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

// Splits `text` into lines of at most `width` characters, breaking at spaces where it can
// and keeping the text's own line breaks.
std::vector<std::string> Wrap(const std::string& text, int width)
{
    std::vector<std::string> lines;
    const std::size_t cells = std::size_t(std::max(1, width));
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        do {
            if (Utf8Length(paragraph) <= cells) {
                lines.push_back(paragraph);
                break;
            }
            std::string head = Utf8Slice(paragraph, 0, cells + 1);
            std::size_t cut = head.rfind(' ');
            std::size_t skip = 1;
            if (cut == std::string::npos || cut == 0) {
                cut = Utf8Slice(paragraph, 0, cells).size();
                skip = 0;
            }
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, cut + skip);
        } while (!paragraph.empty());
        start = end + 1;
    }
    // A text ending in a line feed has no empty line to show after it.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string MenuShortcutText(char shortcut)
{
    if (shortcut == 0)
        return {};
    return std::string("Ctrl+") + char(std::toupper(static_cast<unsigned char>(shortcut)));
}

// The menu and item a person would call File > Quit, as -1, -1 when the window has none.
std::pair<int, int> QuitItem(const WindowState& window)
{
    for (size_t m = 0; m < window.menus.size(); ++m)
        for (size_t i = 0; i < window.menus[m].items.size(); ++i) {
            const MenuItemState& item = window.menus[m].items[i];
            if (!item.separator && item.label == "Quit")
                return { int(m), int(i) };
        }
    return { -1, -1 };
}

} // namespace

// Everything the display's thread keeps between frames. Only that thread uses it.
class TerminalDisplay::Screen {
public:
    Screen(TerminalDisplay& display)
        : display_(display)
    {
    }

    bool Open();
    void Close();
    // Serves keys, signals and the kit's changes until the display stops.
    void Run();

private:
    struct Snapshot {
        std::map<int32, WindowState> windows;
        std::vector<AlertState> alerts;
        std::shared_ptr<PanelSession> panel;
    };
    struct FieldEdit {
        bool known = false;
        std::uint64_t serial = 0;
        LineEditor editor;
    };
    struct Scroll {
        std::uint64_t serial = 0;
        std::size_t first = 0;
    };

    bool TakeSnapshot(); // false once the display is told to stop
    const WindowState* MainWindow() const;
    void SendSize(bool always);
    void Resize();
    void RequestQuit();

    // Keys.
    void HandleKey(int result, wint_t key);
    void WindowKey(const WindowState& window, int key, bool isCode, const std::string& typed);
    void MenuKey(const WindowState& window, int key, bool isCode);
    void AlertKey(const AlertState& alert, int key, bool isCode);
    void PanelKey(int key, bool isCode, const std::string& typed);
    bool EditKey(LineEditor& editor, int key, bool isCode, const std::string& typed);
    void OpenMenu(const WindowState& window, int menu);
    void MoveFocus(const WindowState& window, int step);
    void ChoosePanelEntry();
    void ChooseTypedPath();
    void RefreshPanel(bool keepSelection);

    // Drawing.
    void Draw();
    void DrawWindow(const WindowState& window);
    void DrawMenu(const WindowState& window);
    void DrawAlert(const AlertState& alert);
    void DrawPanel();
    void DrawBox(int top, int left, int height, int width, attr_t look);
    void Put(int row, int column, const std::string& text, int cells, attr_t look);
    void Fill(int row, int column, int cells, attr_t look);
    attr_t LookOf(Look look) const;
    FieldEdit& EditOf(const WindowState& window, const ViewState& view);

    TerminalDisplay& display_;
    SCREEN* screen_ = nullptr;
    bool colours_ = false;
    Snapshot now_;

    int rows_ = 0, columns_ = 0;
    int32 sizedWindow_ = 0;
    int sentRows_ = -1, sentColumns_ = -1;

    std::map<std::pair<int32, std::string>, FieldEdit> edits_;
    std::map<std::pair<int32, std::string>, Scroll> scrolls_;
    bool menuOpen_ = false;
    int menu_ = 0, menuItem_ = 0;
    std::vector<int> menuColumns_; // where each menu's title starts on screen
    int menuRow_ = 0;
    std::map<int32, int> alertChoice_;

    int32 panelId_ = 0;
    std::string panelDirectory_;
    std::vector<PanelEntry> entries_; // ".." first when there is a folder above
    int selected_ = 0, listTop_ = 0, listRows_ = 1;
    bool typingPath_ = false;
    LineEditor path_;
    std::string panelNote_;

    int cursorRow_ = -1, cursorColumn_ = -1;
};

bool TerminalDisplay::Screen::Open()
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
    colours_ = has_colors() && start_color() == OK;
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
    return true;
}

void TerminalDisplay::Screen::Close()
{
    if (screen_ == nullptr)
        return;
    curs_set(1);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
}

attr_t TerminalDisplay::Screen::LookOf(Look look) const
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

bool TerminalDisplay::Screen::TakeSnapshot()
{
    std::scoped_lock guard(display_.mutex_);
    if (display_.shared_.stop)
        return false;
    now_.windows = display_.shared_.windows;
    now_.alerts = display_.shared_.alerts;
    now_.panel = display_.shared_.panel;
    return true;
}

const WindowState* TerminalDisplay::Screen::MainWindow() const
{
    for (const auto& [id, window] : now_.windows)
        if (window.visible)
            return &window;
    return nullptr;
}

void TerminalDisplay::Screen::SendSize(bool always)
{
    const WindowState* window = MainWindow();
    if (window == nullptr)
        return;
    if (!always && window->id == sizedWindow_ && rows_ == sentRows_ && columns_ == sentColumns_)
        return;
    sizedWindow_ = window->id;
    sentRows_ = rows_;
    sentColumns_ = columns_;
    // The box's frame takes one cell on each side; the kit clamps to the window's limits.
    input::ResizeWindow(window->id, CellGeometry::WidthForColumns(std::max(0, columns_ - 2)),
        CellGeometry::HeightForRows(std::max(0, rows_ - 2)));
}

void TerminalDisplay::Screen::Resize()
{
    winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    getmaxyx(stdscr, rows_, columns_);
    clearok(curscr, TRUE);
}

void TerminalDisplay::Screen::RequestQuit()
{
    // A quit from the terminal closes what is open the way Escape would, then quits.
    for (const AlertState& alert : now_.alerts)
        input::AnswerAlert(alert.id, AlertBoard::ClosedAnswer(alert));
    if (now_.panel)
        now_.panel->Cancel();
    menuOpen_ = false;
    const WindowState* window = MainWindow();
    if (window == nullptr)
        return;
    const auto [menu, item] = QuitItem(*window);
    if (menu >= 0)
        input::ChooseMenuItem(window->id, menu, item);
    else
        input::PressCloseBox(window->id);
}

void TerminalDisplay::Screen::Run()
{
    int quitsSeen = 0;
    int resizesSeen = 0;
    bool terminalGone = false;
    while (TakeSnapshot()) {
        if (resizesSeen != resizeSignals) {
            resizesSeen = resizeSignals;
            Resize();
        }
        if (quitsSeen != quitSignals) {
            quitsSeen = quitSignals;
            if (quitsSeen > 1) {
                // The program did not quit when asked: give the terminal back and go.
                Close();
                std::_Exit(130);
            }
            RequestQuit();
        }
        SendSize(false);
        if (panelId_ != (now_.panel ? now_.panel->Id() : 0)) {
            panelId_ = now_.panel ? now_.panel->Id() : 0;
            typingPath_ = false;
            panelNote_.clear();
            if (now_.panel)
                RefreshPanel(false);
        }

        if (!terminalGone) {
            wint_t key = 0;
            for (int result; (result = get_wch(&key)) != ERR;) {
                HandleKey(result, key);
                // A key may have changed what the next one acts on (an answered alert, say).
                if (!TakeSnapshot())
                    return;
            }
            Draw();
        }

        // Once the terminal has hung up only the kit's changes and the stop are waited for.
        pollfd fds[2] = { { display_.wake_->ReadEnd(), POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        if (poll(fds, terminalGone ? 1 : 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            display_.wake_->Drain();
        if (!terminalGone && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            terminalGone = true;
            RequestQuit();
        }
    }
}

void TerminalDisplay::Screen::HandleKey(int result, wint_t key)
{
    const bool isCode = result == KEY_CODE_YES;
    int code = int(key);
    std::string typed;
    if (!isCode && key >= 32 && key != 127)
        typed = Utf8FromWide(wchar_t(key));

    if (isCode && code == KEY_RESIZE) {
        // Curses has already taken the new size (resizeterm queues this key itself).
        getmaxyx(stdscr, rows_, columns_);
        return;
    }
    if (!isCode && code == kEscape) {
        // Alt and a letter arrives as Escape and the letter together.
        wint_t next = 0;
        const int more = get_wch(&next);
        if (more == OK && (next == 'f' || next == 'F') && now_.alerts.empty() && !now_.panel) {
            if (const WindowState* window = MainWindow()) {
                if (menuOpen_)
                    menuOpen_ = false;
                else
                    OpenMenu(*window, 0);
            }
            return;
        }
        if (more == KEY_CODE_YES)
            ungetch(int(next));
        else if (more == OK)
            unget_wch(wchar_t(next));
    }
    if (!isCode && code == Ctrl('C')) {
        RequestQuit();
        return;
    }

    if (!now_.alerts.empty()) {
        AlertKey(now_.alerts.back(), code, isCode);
        return;
    }
    if (now_.panel) {
        PanelKey(code, isCode, typed);
        return;
    }
    const WindowState* window = MainWindow();
    if (window == nullptr)
        return;
    if (menuOpen_)
        MenuKey(*window, code, isCode);
    else
        WindowKey(*window, code, isCode, typed);
}

void TerminalDisplay::Screen::OpenMenu(const WindowState& window, int menu)
{
    if (window.menus.empty())
        return;
    menuOpen_ = true;
    menu_ = std::clamp(menu, 0, int(window.menus.size()) - 1);
    menuItem_ = -1;
    const auto& items = window.menus[size_t(menu_)].items;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].separator && items[i].enabled) {
            menuItem_ = int(i);
            break;
        }
}

void TerminalDisplay::Screen::MenuKey(const WindowState& window, int key, bool isCode)
{
    if (window.menus.empty() || size_t(menu_) >= window.menus.size()) {
        menuOpen_ = false;
        return;
    }
    const auto& items = window.menus[size_t(menu_)].items;
    auto step = [&](int direction) {
        const int count = int(items.size());
        for (int tries = 0, at = menuItem_; tries < count; ++tries) {
            at = (at + direction + count) % count;
            if (!items[size_t(at)].separator && items[size_t(at)].enabled) {
                menuItem_ = at;
                return;
            }
        }
    };
    if (isCode) {
        switch (key) {
        case KEY_UP:
            step(-1);
            return;
        case KEY_DOWN:
            step(1);
            return;
        case KEY_LEFT:
            OpenMenu(window, (menu_ + int(window.menus.size()) - 1) % int(window.menus.size()));
            return;
        case KEY_RIGHT:
            OpenMenu(window, (menu_ + 1) % int(window.menus.size()));
            return;
        case KEY_ENTER:
            break;
        default:
            if (key == KEY_F(10))
                menuOpen_ = false;
            return;
        }
    }
    if (key == kEscape) {
        menuOpen_ = false;
        return;
    }
    if (key == KEY_ENTER || key == '\r' || key == '\n' || key == ' ') {
        menuOpen_ = false;
        if (menuItem_ >= 0)
            input::ChooseMenuItem(window.id, menu_, menuItem_);
        return;
    }
    if (!isCode && key > 0 && key < 27) {
        // A shortcut still works with the menu open; the menu closes as it would for a click.
        menuOpen_ = false;
        WindowKey(window, key, false, {});
    }
}

void TerminalDisplay::Screen::MoveFocus(const WindowState& window, int step)
{
    std::vector<std::string> order;
    for (const ViewState& view : window.views)
        if (view.enabled && (view.kind == ViewKind::TextControl || view.kind == ViewKind::Button))
            order.push_back(view.name);
    if (order.empty())
        return;
    const auto at = std::find(order.begin(), order.end(), window.focus);
    const int index = at == order.end() ? (step > 0 ? -1 : 0) : int(at - order.begin());
    const int count = int(order.size());
    input::Focus(window.id, order[size_t((index + step + count) % count)]);
}

TerminalDisplay::Screen::FieldEdit& TerminalDisplay::Screen::EditOf(
    const WindowState& window, const ViewState& view)
{
    FieldEdit& edit = edits_[{ window.id, view.name }];
    // Only the program's own changes replace what the person is typing.
    if (!edit.known || edit.serial != view.textSerial) {
        edit.known = true;
        edit.serial = view.textSerial;
        edit.editor.SetText(view.text);
    }
    return edit;
}

bool TerminalDisplay::Screen::EditKey(LineEditor& editor, int key, bool isCode, const std::string& typed)
{
    if (!typed.empty()) {
        editor.Insert(typed);
        return true;
    }
    if (isCode) {
        switch (key) {
        case KEY_LEFT:
            editor.Left();
            return false;
        case KEY_RIGHT:
            editor.Right();
            return false;
        case KEY_HOME:
            editor.Home();
            return false;
        case KEY_END:
            editor.End();
            return false;
        case KEY_BACKSPACE:
            return editor.Backspace();
        case KEY_DC:
            return editor.Delete();
        default:
            return false;
        }
    }
    if (key == 127 || key == Ctrl('H'))
        return editor.Backspace();
    return false;
}

void TerminalDisplay::Screen::WindowKey(
    const WindowState& window, int key, bool isCode, const std::string& typed)
{
    if (isCode && key == KEY_F(10)) {
        OpenMenu(window, 0);
        return;
    }
    if (key == '\t' || (isCode && key == KEY_BTAB)) {
        MoveFocus(window, key == '\t' ? 1 : -1);
        return;
    }
    if (key == '\r' || key == '\n' || (isCode && key == KEY_ENTER)) {
        input::PressEnter(window.id);
        return;
    }
    if (!isCode && key > 0 && key < 27 && key != Ctrl('H')) {
        input::PressShortcut(window.id, char('a' + key - 1));
        return;
    }
    if (isCode && (key == KEY_NPAGE || key == KEY_PPAGE)) {
        // Long answers scroll by half a field, so the words on either side stay in view.
        for (const ViewState& view : window.views) {
            if (view.kind != ViewKind::TextControl || view.enabled)
                continue;
            Scroll& scroll = scrolls_[{ window.id, view.name }];
            const std::size_t page = std::size_t(std::max(1, CellGeometry::SpanOf(view.frame).Width() / 2));
            if (key == KEY_NPAGE && scroll.first + page < Utf8Length(view.text))
                scroll.first += page;
            else if (key == KEY_PPAGE)
                scroll.first = scroll.first > page ? scroll.first - page : 0;
        }
        return;
    }
    const ViewState* focused = window.View(window.focus);
    if (focused == nullptr)
        return;
    if (focused->kind == ViewKind::Button && key == ' ' && !isCode) {
        input::PressButton(window.id, focused->name);
        return;
    }
    if (focused->kind != ViewKind::TextControl || !focused->enabled)
        return;
    FieldEdit& edit = EditOf(window, *focused);
    if (EditKey(edit.editor, key, isCode, typed))
        input::EditText(window.id, focused->name, edit.editor.Text(), edit.serial);
}

void TerminalDisplay::Screen::AlertKey(const AlertState& alert, int key, bool isCode)
{
    int& choice = alertChoice_.try_emplace(alert.id, alert.DefaultButton()).first->second;
    const int count = int(alert.buttons.size());
    if (key == '\t' || (isCode && (key == KEY_RIGHT || key == KEY_DOWN))) {
        choice = (choice + 1) % count;
    } else if (isCode && (key == KEY_BTAB || key == KEY_LEFT || key == KEY_UP)) {
        choice = (choice + count - 1) % count;
    } else if (key == '\r' || key == '\n' || key == ' ' || (isCode && key == KEY_ENTER)) {
        input::AnswerAlert(alert.id, choice);
    } else if (!isCode && key == kEscape && alert.escapeButton >= 0) {
        input::AnswerAlert(alert.id, alert.escapeButton);
    }
}

void TerminalDisplay::Screen::RefreshPanel(bool keepSelection)
{
    entries_.clear();
    if (!now_.panel)
        return;
    panelDirectory_ = now_.panel->Directory();
    const std::filesystem::path directory(panelDirectory_);
    if (directory.has_relative_path())
        entries_.push_back({ "..", kDirectoryType, true });
    for (PanelEntry& entry : now_.panel->List())
        entries_.push_back(std::move(entry));
    if (!keepSelection) {
        selected_ = 0;
        listTop_ = 0;
    }
    selected_ = std::clamp(selected_, 0, std::max(0, int(entries_.size()) - 1));
}

void TerminalDisplay::Screen::ChoosePanelEntry()
{
    if (entries_.empty() || !now_.panel)
        return;
    const PanelEntry& entry = entries_[size_t(selected_)];
    const std::filesystem::path directory(panelDirectory_);
    if (entry.name == "..") {
        const std::string left = directory.filename().string();
        now_.panel->SetDirectory(directory.parent_path().string());
        RefreshPanel(false);
        // Land on the folder just left, as file browsers do.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].folder && entries_[i].name == left)
                selected_ = int(i);
        return;
    }
    const std::string path = (directory / entry.name).string();
    if (entry.folder) {
        now_.panel->SetDirectory(path);
        RefreshPanel(false);
    } else {
        now_.panel->Choose({ path });
    }
}

void TerminalDisplay::Screen::ChooseTypedPath()
{
    std::string typed = path_.Text();
    if (typed.empty())
        return;
    if (typed[0] == '~' && (typed.size() == 1 || typed[1] == '/')) {
        const char* home = std::getenv("HOME");
        typed = std::string(home ? home : "") + typed.substr(1);
    }
    std::filesystem::path path(typed);
    if (path.is_relative())
        path = std::filesystem::path(panelDirectory_) / path;
    std::error_code error;
    path = std::filesystem::weakly_canonical(path, error);
    if (std::filesystem::is_directory(path, error)) {
        now_.panel->SetDirectory(path.string());
        typingPath_ = false;
        panelNote_.clear();
        RefreshPanel(false);
    } else if (std::filesystem::exists(path, error)) {
        now_.panel->Choose({ path.string() });
    } else {
        panelNote_ = "No such file or folder: " + path.string();
    }
}

void TerminalDisplay::Screen::PanelKey(int key, bool isCode, const std::string& typed)
{
    if (typingPath_) {
        if (key == kEscape && !isCode) {
            typingPath_ = false;
            panelNote_.clear();
        } else if (key == '\r' || key == '\n' || (isCode && key == KEY_ENTER)) {
            ChooseTypedPath();
        } else if (path_.Text().empty() && (key == 127 || (isCode && key == KEY_BACKSPACE))) {
            typingPath_ = false;
        } else {
            EditKey(path_, key, isCode, typed);
        }
        return;
    }
    const int count = int(entries_.size());
    if (!typed.empty() && key != ' ') {
        typingPath_ = true;
        panelNote_.clear();
        path_.SetText(typed);
        return;
    }
    if (key == kEscape && !isCode) {
        now_.panel->Cancel();
        return;
    }
    if (key == '\r' || key == '\n' || (isCode && key == KEY_ENTER)) {
        ChoosePanelEntry();
        return;
    }
    if (key == 127 || (isCode && key == KEY_BACKSPACE)) {
        if (count > 0 && entries_[0].name == "..") {
            selected_ = 0;
            ChoosePanelEntry();
        }
        return;
    }
    if (!isCode || count == 0)
        return;
    switch (key) {
    case KEY_UP:
        selected_ = std::max(0, selected_ - 1);
        break;
    case KEY_DOWN:
        selected_ = std::min(count - 1, selected_ + 1);
        break;
    case KEY_PPAGE:
        selected_ = std::max(0, selected_ - listRows_);
        break;
    case KEY_NPAGE:
        selected_ = std::min(count - 1, selected_ + listRows_);
        break;
    case KEY_HOME:
        selected_ = 0;
        break;
    case KEY_END:
        selected_ = count - 1;
        break;
    default:
        break;
    }
}

void TerminalDisplay::Screen::Put(int row, int column, const std::string& text, int cells, attr_t look)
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
    const std::string shown = Utf8Slice(text, skip, std::size_t(cells));
    attrset(look);
    mvaddnstr(row, column, shown.c_str(), int(shown.size()));
    attrset(A_NORMAL);
}

void TerminalDisplay::Screen::Fill(int row, int column, int cells, attr_t look)
{
    Put(row, column, std::string(std::size_t(std::max(0, cells)), ' '), cells, look);
}

void TerminalDisplay::Screen::DrawBox(int top, int left, int height, int width, attr_t look)
{
    if (height < 2 || width < 2)
        return;
    const int bottom = top + height - 1;
    const int right = left + width - 1;
    auto put = [&](int row, int column, chtype c) {
        if (row >= 0 && row < rows_ && column >= 0 && column < columns_)
            mvaddch(row, column, c | look);
    };
    for (int row = top; row <= bottom; ++row) {
        Fill(row, left + 1, width - 2, A_NORMAL);
        put(row, left, ACS_VLINE);
        put(row, right, ACS_VLINE);
    }
    for (int column = left + 1; column < right; ++column) {
        put(top, column, ACS_HLINE);
        put(bottom, column, ACS_HLINE);
    }
    put(top, left, ACS_ULCORNER);
    put(top, right, ACS_URCORNER);
    put(bottom, left, ACS_LLCORNER);
    put(bottom, right, ACS_LRCORNER);
}

void TerminalDisplay::Screen::Draw()
{
    getmaxyx(stdscr, rows_, columns_);
    cursorRow_ = -1;
    cursorColumn_ = -1;
    erase();
    if (const WindowState* window = MainWindow()) {
        DrawWindow(*window);
        if (menuOpen_ && now_.alerts.empty() && !now_.panel)
            DrawMenu(*window);
    }
    if (now_.panel)
        DrawPanel();
    for (const AlertState& alert : now_.alerts)
        DrawAlert(alert);
    // Only what is on top keeps a cursor.
    if (!now_.alerts.empty() || (now_.panel && !typingPath_) || menuOpen_)
        cursorRow_ = -1;
    if (cursorRow_ >= 0 && cursorRow_ < rows_ && cursorColumn_ >= 0 && cursorColumn_ < columns_) {
        curs_set(1);
        move(cursorRow_, cursorColumn_);
    } else {
        curs_set(0);
        move(std::max(0, rows_ - 1), 0);
    }
    refresh();
}

void TerminalDisplay::Screen::DrawWindow(const WindowState& window)
{
    const int innerColumns = CellGeometry::ColumnsForWidth(window.frame.Width());
    const int innerRows = CellGeometry::RowsForHeight(window.frame.Height());
    const int top = std::max(0, (rows_ - innerRows - 2) / 2);
    const int left = std::max(0, (columns_ - innerColumns - 2) / 2);
    DrawBox(top, left, innerRows + 2, innerColumns + 2, LookOf(Look::Frame));
    const std::string title = " " + window.title + " ";
    const int titleCells = std::min(int(Utf8Length(title)), innerColumns - 2);
    Put(top, left + 1 + std::max(0, (innerColumns - titleCells) / 2), title, titleCells, LookOf(Look::Title));

    const int clientTop = top + 1;
    const int clientLeft = left + 1;
    const int clientRight = left + innerColumns; // the last column inside the frame
    menuColumns_.clear();
    for (const ViewState& view : window.views) {
        const CellSpan span = CellGeometry::SpanOf(view.frame);
        if (span.row < 0 || span.row >= innerRows)
            continue;
        const int row = clientTop + span.row;
        const int first = clientLeft + span.firstColumn;
        const int last = std::min(clientRight, clientLeft + span.lastColumn);
        if (last < first)
            continue;
        switch (view.kind) {
        case ViewKind::Plain:
            break;
        case ViewKind::MenuBar: {
            Fill(row, first, last - first + 1, LookOf(Look::MenuBar));
            menuRow_ = row;
            int column = first + 1;
            for (size_t m = 0; m < window.menus.size(); ++m) {
                const std::string label = " " + window.menus[m].label + " ";
                menuColumns_.push_back(column);
                const bool chosen = menuOpen_ && int(m) == menu_;
                Put(row, column, label, last - column + 1, LookOf(chosen ? Look::MenuChosen : Look::MenuBar));
                column += int(Utf8Length(label)) + 1;
            }
            break;
        }
        case ViewKind::TextControl: {
            Put(row, first, view.label, last - first + 1, view.enabled ? A_BOLD : A_NORMAL);
            BRect fieldFrame = view.frame;
            fieldFrame.left += view.divider;
            const int labelEnd = first + int(Utf8Length(view.label));
            const int fieldFirst
                = std::max(labelEnd, clientLeft + CellGeometry::SpanOf(fieldFrame).firstColumn);
            const int width = last - fieldFirst + 1;
            if (width <= 0)
                break;
            if (view.enabled) {
                FieldEdit& edit = EditOf(window, view);
                const LineEditor::Visible shown = edit.editor.Show(width);
                Fill(row, fieldFirst, width, LookOf(Look::Field));
                Put(row, fieldFirst, shown.text, width, LookOf(Look::Field));
                if (view.name == window.focus) {
                    cursorRow_ = row;
                    cursorColumn_ = fieldFirst + shown.cursorCell;
                }
            } else {
                Scroll& scroll = scrolls_[{ window.id, view.name }];
                if (scroll.serial != view.textSerial) {
                    scroll.serial = view.textSerial;
                    scroll.first = 0;
                }
                const std::size_t length = Utf8Length(view.text);
                Fill(row, fieldFirst, width, LookOf(Look::Answer));
                Put(row, fieldFirst, Utf8Slice(view.text, scroll.first, std::size_t(width)), width,
                    LookOf(Look::Answer));
                // Arrows at the ends say there is more, and PgUp/PgDn show it.
                if (scroll.first > 0)
                    Put(row, fieldFirst, "<", 1, LookOf(Look::Answer) | A_REVERSE);
                if (length > scroll.first + std::size_t(width))
                    Put(row, last, ">", 1, LookOf(Look::Answer) | A_REVERSE);
            }
            break;
        }
        case ViewKind::Button: {
            const std::string label = "[ " + view.label + " ]";
            const int cells = int(Utf8Length(label));
            const int column = first + std::max(0, (last - first + 1 - cells) / 2);
            const bool focused = view.name == window.focus;
            attr_t look = LookOf(focused ? Look::FocusedButton : Look::Button);
            if (!view.enabled)
                look = A_DIM;
            Put(row, column, label, last - column + 1, look);
            if (focused) {
                cursorRow_ = row;
                cursorColumn_ = -1; // a focused button shows no text cursor
            }
            break;
        }
        }
    }

    const int needColumns = CellGeometry::ColumnsToHold(window.minWidth) + 2;
    const int needRows = CellGeometry::RowsToHold(window.minHeight) + 2;
    if (columns_ < needColumns || rows_ < needRows) {
        const std::string notice = " Terminal too small: Vurl needs " + std::to_string(needColumns) + "x"
            + std::to_string(needRows) + " ";
        Fill(rows_ - 1, 0, columns_, LookOf(Look::Notice));
        Put(rows_ - 1, 0, notice, columns_, LookOf(Look::Notice));
    }
}

void TerminalDisplay::Screen::DrawMenu(const WindowState& window)
{
    if (size_t(menu_) >= window.menus.size() || size_t(menu_) >= menuColumns_.size())
        return;
    const MenuState& menu = window.menus[size_t(menu_)];
    int labelCells = 0, shortcutCells = 0;
    for (const MenuItemState& item : menu.items) {
        labelCells = std::max(labelCells, int(Utf8Length(item.label)));
        shortcutCells = std::max(shortcutCells, int(MenuShortcutText(item.shortcut).size()));
    }
    const int inner = labelCells + (shortcutCells ? shortcutCells + 3 : 0) + 2;
    const int top = menuRow_ + 1;
    const int left = menuColumns_[size_t(menu_)] - 1;
    DrawBox(top, left, int(menu.items.size()) + 2, inner + 2, LookOf(Look::Frame));
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItemState& item = menu.items[i];
        const int row = top + 1 + int(i);
        if (item.separator) {
            for (int column = left + 1; column <= left + inner; ++column)
                if (row < rows_ && column < columns_)
                    mvaddch(row, column, ACS_HLINE | LookOf(Look::Frame));
            if (row < rows_) {
                mvaddch(row, left, ACS_LTEE | LookOf(Look::Frame));
                if (left + inner + 1 < columns_)
                    mvaddch(row, left + inner + 1, ACS_RTEE | LookOf(Look::Frame));
            }
            continue;
        }
        std::string line = " " + item.label;
        line += std::string(std::size_t(labelCells - int(Utf8Length(item.label))), ' ');
        if (shortcutCells) {
            const std::string shortcut = MenuShortcutText(item.shortcut);
            line += "   " + std::string(std::size_t(shortcutCells) - shortcut.size(), ' ') + shortcut;
        }
        line += " ";
        attr_t look = int(i) == menuItem_ ? LookOf(Look::Selection) : A_NORMAL;
        if (!item.enabled)
            look |= A_DIM;
        Put(row, left + 1, line, inner, look);
    }
}

void TerminalDisplay::Screen::DrawAlert(const AlertState& alert)
{
    const bool warning = alert.type == B_WARNING_ALERT || alert.type == B_STOP_ALERT;
    const attr_t look = LookOf(warning ? Look::Warning : Look::Info);
    const std::string marker = warning ? "(!) " : "(i) ";

    std::string buttons;
    for (const std::string& label : alert.buttons)
        buttons += "[ " + label + " ]  ";
    const int buttonCells = int(Utf8Length(buttons)) - 2;
    int width = std::min(columns_ - 4, std::max(56, buttonCells + 4));
    const int textCells = std::max(1, width - 4 - int(marker.size()));
    std::vector<std::string> lines = Wrap(alert.text, textCells);
    int longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, int(Utf8Length(line)));
    width = std::min(columns_,
        std::max(
            { longest + int(marker.size()) + 4, buttonCells + 4, int(Utf8Length(alert.title)) + 8, 24 }));
    // The frame, the lines, a blank row and the buttons' row.
    const int height = std::min(rows_, int(lines.size()) + 4);
    const int top = std::max(0, (rows_ - height) / 2);
    const int left = std::max(0, (columns_ - width) / 2);
    DrawBox(top, left, height, width, look);
    const std::string title = " " + alert.title + " ";
    Put(top, left + 2, title, width - 4, look);
    Put(top + 1, left + 2, marker, int(marker.size()), look);
    const int shownLines = std::max(0, height - 4);
    for (int i = 0; i < shownLines; ++i)
        Put(top + 1 + i, left + 2 + int(marker.size()), lines[size_t(i)], textCells, A_NORMAL);

    const auto found = alertChoice_.find(alert.id);
    const int choice = found == alertChoice_.end() ? alert.DefaultButton() : found->second;
    int column = left + width - 2 - buttonCells;
    const int row = top + height - 2;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const std::string label = "[ " + alert.buttons[i] + " ]";
        Put(row, column, label, left + width - 1 - column,
            LookOf(int(i) == choice ? Look::FocusedButton : Look::Button));
        column += int(Utf8Length(label)) + 2;
    }
}

void TerminalDisplay::Screen::DrawPanel()
{
    const int width = std::min(columns_, 72);
    const int height = std::min(rows_, 20);
    const int top = std::max(0, (rows_ - height) / 2);
    const int left = std::max(0, (columns_ - width) / 2);
    DrawBox(top, left, height, width, LookOf(Look::Frame));
    Put(top, left + 2, " Open ", width - 4, LookOf(Look::Title));
    const int inner = width - 4;

    std::string folder = panelDirectory_;
    if (int(Utf8Length(folder)) > inner - 8)
        folder = "..."
            + Utf8Slice(
                folder, Utf8Length(folder) - std::size_t(std::max(1, inner - 11)), std::size_t(inner));
    Put(top + 1, left + 2, "Folder: " + folder, inner, A_BOLD);

    listRows_ = std::max(1, height - 5);
    if (selected_ < listTop_)
        listTop_ = selected_;
    if (selected_ >= listTop_ + listRows_)
        listTop_ = selected_ - listRows_ + 1;
    if (entries_.empty())
        Put(top + 2, left + 2, "(no brains or folders here)", inner, A_DIM);
    for (int i = 0; i < listRows_ && listTop_ + i < int(entries_.size()); ++i) {
        const PanelEntry& entry = entries_[size_t(listTop_ + i)];
        const std::string line = " " + entry.name + (entry.folder ? "/" : "");
        const int row = top + 2 + i;
        const bool chosen = listTop_ + i == selected_ && !typingPath_;
        if (chosen)
            Fill(row, left + 2, inner, LookOf(Look::Selection));
        Put(row, left + 2, line, inner,
            chosen ? LookOf(Look::Selection) : (entry.folder ? A_BOLD : A_NORMAL));
    }

    const int bottom = top + height - 2;
    if (!panelNote_.empty())
        Put(bottom - 1, left + 2, panelNote_, inner, LookOf(Look::Warning));
    if (typingPath_) {
        const std::string label = "Path: ";
        const int fieldWidth = inner - int(label.size());
        const LineEditor::Visible shown = path_.Show(fieldWidth);
        Put(bottom, left + 2, label, inner, A_BOLD);
        Fill(bottom, left + 2 + int(label.size()), fieldWidth, LookOf(Look::Field));
        Put(bottom, left + 2 + int(label.size()), shown.text, fieldWidth, LookOf(Look::Field));
        cursorRow_ = bottom;
        cursorColumn_ = left + 2 + int(label.size()) + shown.cursorCell;
    } else {
        Put(bottom, left + 2, "Enter: open  Esc: cancel  type a path to go there", inner, A_DIM);
    }
}

TerminalDisplay::TerminalDisplay()
    : wake_(std::make_unique<WakePipe>())
{
}

TerminalDisplay::~TerminalDisplay()
{
    Stop();
}

bool TerminalDisplay::Start()
{
    if (!wake_->IsValid())
        return false;
    signalWake = wake_.get();
    // Ours before curses starts, so curses keeps its hands off them.
    struct sigaction quit { };
    quit.sa_handler = OnQuitSignal;
    quit.sa_flags = SA_RESTART; // the kit's own reads and waits go on undisturbed
    sigemptyset(&quit.sa_mask);
    for (int signal : kQuitSignals)
        sigaction(signal, &quit, nullptr);
    struct sigaction resize { };
    resize.sa_handler = OnResizeSignal;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);

    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    thread_ = std::thread([this, started = std::move(started)]() mutable {
        Screen screen(*this);
        const bool open = screen.Open();
        started.set_value(open);
        if (!open)
            return;
        screen.Run();
        screen.Close();
    });
    if (result.get())
        return true;
    thread_.join();
    return false;
}

void TerminalDisplay::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::scoped_lock guard(mutex_);
        shared_.stop = true;
    }
    wake_->Wake();
    thread_.join();
    signalWake = nullptr;
    for (int signal : kQuitSignals)
        std::signal(signal, SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
}

void TerminalDisplay::RunApplication(const std::function<void()>& loop)
{
    loop();
    Stop();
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
        shared_.windows.erase(window);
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

void TerminalDisplay::ApplicationQuit()
{
    {
        std::scoped_lock guard(mutex_);
        shared_.quit = true;
    }
    wake_->Wake();
}

std::unique_ptr<Display> MakeTerminalDisplay()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return nullptr;
    auto display = std::make_unique<TerminalDisplay>();
    if (!display->Start())
        return nullptr;
    return display;
}

} // namespace kit
