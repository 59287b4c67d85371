#pragma once
// The text a person edits in a one-line field, with its cursor and its horizontal scroll.
// Text is UTF-8; the cursor moves by characters, stepping over combining marks with the
// character they sit on, and each character takes the cells the terminal gives it.

#include <cstddef>
#include <string>

namespace kit {

class LineEditor {
public:
    const std::string& Text() const { return text_; }
    // The cursor as a character index (0 … CharacterCount()).
    std::size_t Cursor() const { return cursor_; }
    std::size_t CharacterCount() const;

    // Replaces the text (the program set it) and puts the cursor at its end. A byte that is
    // not well-formed UTF-8 is kept as U+FFFD, here and in Insert.
    void SetText(const std::string& text);
    // Inserts at the cursor and moves the cursor past what was inserted.
    void Insert(const std::string& utf8);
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

    struct Visible {
        std::string text; // what fits in the field, from its first cell, ready to be written
        int cursorCell = 0; // the cursor's cell within the field
    };
    // The part to show in a field `width` cells wide, scrolled so the cursor stays inside.
    Visible Show(int width);

private:
    std::size_t ByteOffset(std::size_t character) const;
    // Whether character `character` is a combining mark (takes no cell of its own).
    bool IsMark(std::size_t character) const;

    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t scroll_ = 0; // the first character shown
};

} // namespace kit
