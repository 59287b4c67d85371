#pragma once
// The curses screen of the full-screen display: opening and closing it, its colours and
// looks, the cells to draw in, and what its keys mean. Only the display's thread uses it,
// as curses is not thread-safe. This header includes curses, so only this folder's sources
// include it.

#include <deque>
#include <string>
#include <vector>

#include <curses.h>

#include "kit/terminal/TerminalKey.h"

namespace kit {

// The cells a box's frame (DrawBox) takes on each side.
inline constexpr int kFrame = 1;
// How far in from a box's edge its text starts: past the frame and a blank cell.
inline constexpr int kTextInset = kFrame + 1;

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
    // by the first frame. Text is measured in the locale's character set (LC_CTYPE), which
    // the caller sets.
    bool Open();
    // Gives the terminal back as it was; nothing when it is not open.
    void Close();

    // Async-signal-safe: gives the terminal back as the shell had it (the normal screen, its
    // modes, a cursor, no mouse reporting), when a signal ends the program while the screen
    // is taken; nothing otherwise.
    static void RestoreForSignal();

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
    // Gives the terminal to an outside command as Suspend does, on a blank screen of its own
    // (the alternate one), so what it prints can be told from what was there.
    void HandOverForCommand();
    // Once the command has ended: whether it wrote anything (the terminal's cursor has left
    // the top left corner; false when the terminal does not say where it is). Keys typed
    // meanwhile are kept for ReadKey. Leaves the terminal reading keys one by one, unechoed.
    bool CommandPrinted();
    // Under what a command printed: asks for a key before the window comes back.
    void PromptAfterCommand();
    // Reads and drops what has been typed: the key that answers the prompt.
    void TakePromptKey();

    // The next key, decoded from what the terminal sends by the locale's character set; a
    // typed character keeps its bytes (a byte the locale cannot decode types itself, shown
    // as a replacement); false when none is waiting.
    bool ReadKey(TerminalKey& key);
    // Puts back a key that ReadKey gave, so the next ReadKey gives it again.
    void UnreadKey(const TerminalKey& key);
    // Whether a bracketed paste has started and not ended yet.
    bool Pasting() const { return pasting_; }
    // Whether a pasted line was cut at kLongestLine since the last call.
    bool TakePasteCut();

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
    // A box's frame alone, what is inside left as it is: for a box on a screen still blank.
    void DrawBorder(int top, int left, int height, int width, attr_t look);


private:
    // Whether a read takes only what has come, or gives the rest of a character a moment.
    enum class Wait { No, AMoment };
    // The next byte (0-255) or function key (KEY_UP, say) from the terminal; ERR when none
    // has come, after waiting as `wait` says.
    int ReadCode(Wait wait);
    // Inside a paste, once curses holds no more bytes: a byte read straight from the
    // terminal, many at a time (curses reads one per call, too slow for a long paste).
    int ReadDirect(Wait wait);
    // The paste has ended: what was read past it is read as keys.
    void EndPaste();
    // One key from one character or function key, before Alt and a letter are put together.
    bool ReadCharacter(TerminalKey& key);
    // After an Escape: reads the rest of an escape sequence and gives the key it is, or None
    // for one nothing here takes (mouse reports, focus, unknown keys), so none types text;
    // false when the Escape stands alone (or starts Alt and a key).
    bool ReadSequence(TerminalKey& key);
    // Inside a bracketed paste: the next run of pasted text, or the Enter a line break is,
    // as far as the bytes have come; false when none are waiting.
    bool ReadPaste(TerminalKey& key);
    // Bracketed paste on, once curses has the terminal; off before it gives it back.
    void SetPasteMode(bool on);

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
    int pasteStart_ = 0, pasteEnd_ = 0; // the key codes curses gives the paste's marks, if it knows them
    bool pasting_ = false; // between a paste's start and end marks
    bool cursesDrained_ = false; // inside a paste, curses has given all it had
    std::string raw_; // read straight from the terminal inside a paste
    std::size_t rawAt_ = 0;
    bool pasteMode_ = false; // the terminal has been asked for bracketed paste
    bool keypadMode_ = false; // the terminal has been asked for its keypad's keys since curses last ended
    bool pasteCut_ = false;
    bool lastWasReturn_ = false; // the pasted CR of a CR LF pair
    std::size_t pastedLine_ = 0; // bytes of the current pasted line taken
    bool colours_ = false;
    int rows_ = 0, columns_ = 0;
    int cursorRow_ = -1, cursorColumn_ = -1;
    bool handedOver_ = false; // a command's screen is up (HandOverForCommand), curses ended
    int promptColumn_ = 0; // where a command left the cursor, 0 when not known
    bool cursorShown_ = true; // as the terminal starts, and as curses takes it up again
};

} // namespace kit
