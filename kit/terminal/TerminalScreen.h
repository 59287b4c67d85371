#pragma once
// The curses screen of the full-screen display: opening and closing it, its colours and
// looks, the cells to draw in, and what its keys mean. Only the display's thread uses it,
// as curses is not thread-safe. This header includes curses, so only this folder's sources
// include it.

#include <deque>
#include <string>
#include <vector>

#include <curses.h>

#include "TerminalKey.h"

namespace kit {

class LineEditor;

class TerminalScreen {
public:
    // How a part of the display looks; each maps to colours, or to plain attributes on a
    // terminal without them.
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

    // Starts curses on the process's terminal; false when it cannot. The screen is taken only
    // by the first frame.
    bool Open();
    // Gives the terminal back as it was; nothing when it is not open.
    void Close();

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // Takes the size curses already knows (it has taken a new size before KEY_RESIZE).
    void ReadSize();
    // Follows the terminal's new size after SIGWINCH, and redraws all of it next frame.
    void Resize();
    // Gives the terminal back as it was, for a while (a stop, a command that runs in it);
    // Resume takes it again, at the size it has then, and redraws all of it next frame.
    void Suspend();
    void Resume();

    // The next key, decoded from what the terminal sends by the locale's character set; a
    // typed character keeps its bytes (a byte the locale cannot decode types itself, shown
    // as a replacement); false when none is waiting.
    bool ReadKey(TerminalKey& key);
    // Puts back a key that ReadKey gave, so the next ReadKey gives it again.
    void UnreadKey(const TerminalKey& key);

    attr_t LookOf(Look look) const;

    // Starts a frame on a blank screen, with no cursor to show.
    void BeginFrame();
    // Where the text cursor shows once the frame ends; a column of -1 shows none.
    void PlaceCursor(int row, int column);
    void HideCursor();
    // Shows the frame, with the cursor placed when it is on the screen.
    void EndFrame();

    // Up to `cells` cells of `text` from (row, column); what is off the screen is cut. Text
    // with a cluster terminals measure differently (CellText.h) is written apart from curses
    // once the frame is out, each such cluster placed explicitly and what follows it too, the
    // rest of the cells cleared first, so a terminal that draws it wider or narrower than
    // curses counts keeps the rest of the screen and the cursor where they belong.
    void Put(int row, int column, const std::string& text, int cells, attr_t look);
    void Fill(int row, int column, int cells, attr_t look);
    // One line-drawing symbol (ACS_HLINE, say), when its cell is on the screen.
    void PutSymbol(int row, int column, chtype symbol, attr_t look);
    // A framed box, blank inside.
    void DrawBox(int top, int left, int height, int width, attr_t look);

    // Applies an editing key (typed text, arrows, Home, End, Backspace, Delete, and Ctrl+E,
    // Ctrl+U, Ctrl+K, Ctrl+W as in a shell) to a field; true when its text changed.
    static bool EditKey(LineEditor& editor, const TerminalKey& key);
    // Splits `text` into lines of at most `width` characters, breaking at spaces where it can
    // and keeping the text's own line breaks.
    static std::vector<std::string> Wrap(const std::string& text, int width);

private:
    // The next byte (0-255) or function key (KEY_UP, say) from the terminal; ERR when none
    // has come, after waiting a moment when `wait` is true.
    int ReadCode(bool wait);
    // One key from one character or function key, before Alt and a letter are put together.
    bool ReadCharacter(TerminalKey& key);

    // Text written apart from curses (see Put), as curses holds blanks in its place.
    struct Overlay {
        int row = 0, column = 0;
        int room = 0; // the cells given to Put, which a cluster drawn wider may take
        std::string shown; // as FitCells gives it
        attr_t look = A_NORMAL;
    };
    void WriteOverlays();

    SCREEN* screen_ = nullptr;
    std::vector<Overlay> overlays_; // this frame's
    std::vector<int> overlaidRows_; // the rows last frame's overlays took
    std::deque<TerminalKey> unread_;
    std::deque<int> unreadCodes_;
    bool colours_ = false;
    int rows_ = 0, columns_ = 0;
    int cursorRow_ = -1, cursorColumn_ = -1;
    bool cursorShown_ = true; // as the terminal starts, and as curses takes it up again
};

} // namespace kit
