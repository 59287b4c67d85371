#pragma once
// How UTF-8 text takes a terminal's cells, as the terminal measures it (wcwidth under the
// person's locale): most characters take one cell, East Asian wide characters and most emoji
// two, combining marks none (they sit on the character before them). A byte that is not part
// of well-formed UTF-8, and a control character, shows as one replacement cell, so text from
// any brain, binary ones included, takes exactly the cells it is measured to take. Under a
// locale that is not UTF-8, every character but printable ASCII shows as one "?".

#include <cstddef>
#include <string>

#include "Utf8.h"

namespace kit {

// `text` with every malformed byte replaced by U+FFFD; well-formed text is returned as it is.
std::string WellFormed(const std::string& text);

// The cells a character takes: 0, 1 or 2.
int CellsOfCode(char32_t code);

// The number of characters, as DecodeAt splits them.
std::size_t CharacterCount(const std::string& text);
// The byte offset of character `character`, or text.size() past the end.
std::size_t OffsetOfCharacter(const std::string& text, std::size_t character);

// The cells all of `text` takes.
int CellsOf(const std::string& text);

// What shows of `text` in `cells` cells after skipping its first `skip` cells, ready to be
// written: malformed bytes and control characters replaced, a tab shown as a space, a wide
// character cut by either edge shown as a space, combining marks cut from their character
// dropped. It takes exactly min(cells, CellsOf(text) - skip) cells.
std::string FitCells(const std::string& text, int skip, int cells);

// All of `text` as FitCells shows it, for writing outside curses (the normal screen).
std::string ShowableText(const std::string& text);

// The length in bytes of the longest start of `text` that fits in `cells` cells, never
// cutting a character or leaving its combining marks behind.
std::size_t BytesWithin(const std::string& text, int cells);

} // namespace kit
