#pragma once
// The text a person edits in a one-line field, with its cursor and its horizontal scroll.
// Text is in the locale's character set and kept as the bytes typed, undecodable ones too,
// so what reaches the program is what the keys sent. The cursor moves and deletes by
// clusters (CellText.h): a letter with its accents, a joined emoji, is one step.

#include <cstddef>
#include <string>
#include <vector>

#include "kit/terminal/TerminalKey.h"

namespace kit {

class LineEditor {
public:
    const std::string& Text() const { return text_; }
    // The cursor as a cluster index (0 … ClusterCount()).
    std::size_t Cursor() const;
    std::size_t ClusterCount() const;

    // Replaces the text (the program set it) and puts the cursor at its end.
    void SetText(const std::string& text);
    // Inserts at the cursor and moves the cursor past what was inserted (and past what joined
    // it into one cluster).
    void Insert(const std::string& bytes);
    // False when there was nothing to delete.
    bool Backspace();
    bool Delete();
    // Delete from the cursor to the start or the end of the text.
    bool DeleteToStart();
    bool DeleteToEnd();
    // Deletes the word before the cursor and the spaces between it and the cursor, as a
    // shell's Ctrl+W does: a word is a run of characters other than spaces and tabs.
    bool DeleteWordBefore();
    void Left();
    void Right();
    void Home();
    void End();
    // Applies an editing key: typed text, the arrows, Home, End, Backspace, Delete, and
    // Ctrl+E, Ctrl+U, Ctrl+K, Ctrl+W as in a shell, Up and Down recalling earlier lines. True
    // when the text changed.
    bool EditKey(const TerminalKey& key);

    // The lines entered before, as a shell keeps them: Remember adds the text now (an empty
    // line, or one the same as the last, is not kept); Earlier and Later step through them,
    // the line being typed kept to come back to after the newest. True when the text changed.
    void Remember();
    bool Earlier();
    bool Later();

    struct Visible {
        std::string text; // what fits in the field, from its first cell, ready to be written
        int cursorCell = 0; // the cursor's cell within the field
        bool before = false, after = false; // text is scrolled out of sight on that side
    };
    // The part to show in a field `width` cells wide, scrolled so the cursor stays inside.
    Visible Show(int width);

private:
    // The byte offset of every cluster's start, then text_.size().
    std::vector<std::size_t> Boundaries() const;
    // Moves the cursor to the next cluster boundary, where an edit left it inside a cluster.
    void SnapCursor();

    static constexpr std::size_t kRemembered = 1000; // lines, the oldest forgotten first
    void Recall(std::size_t line);

    std::string text_;
    std::size_t cursor_ = 0; // a byte offset, on a cluster boundary
    std::vector<std::string> history_; // oldest first
    std::size_t recalled_ = 0; // the line shown from history_; history_.size() for the typed one
    std::string typed_; // the line being typed, while an earlier one is shown
    std::size_t scroll_ = 0; // the byte offset of the first cluster shown
};

} // namespace kit
