#pragma once
// How text takes a terminal's cells. Text is in the locale's character set, the terminal's
// encoding: as it is typed, as a brain answers, as a file is named. Under a UTF-8 locale it
// splits into grapheme clusters (utf8proc): a character with the marks, joiners and
// selectors that go with it, which a terminal draws together. A cluster takes the cells its
// first character takes as curses measures it (wcwidth under the person's locale): most one,
// East Asian wide characters and most emoji two, a combining mark alone none; a flag (two
// regional indicators) takes two. Under any other locale each character is a cluster.
//
// A byte the locale cannot decode and a control character show as one replacement cell
// ("�" under UTF-8, "?" otherwise), so text from any brain, binary ones included, takes
// exactly the cells it is measured to take.
//
// A cluster of several characters that take cells of their own or that holds a joiner or a
// variation selector (👩‍💻, 👍🏽, ❤️) is `uncertain`: terminals draw those in different
// widths, so the screen writes it apart from curses and places what follows it explicitly.

#include <cstddef>
#include <string>
#include <vector>

#include "kit/support/Utf8.h"

namespace kit {

struct TextCluster {
    std::size_t bytes = 0; // at least 1, but 0 at the end of the text
    int cells = 0; // 0, 1 or 2
    int widest = 0; // the most cells a terminal may draw it in (its characters' own, summed)
    bool uncertain = false;
};

// The cluster that starts at byte `offset` (a cluster boundary) of `text`.
TextCluster ClusterAt(const std::string& text, std::size_t offset);

// Whether the locale's character set (that of the calling thread) is UTF-8.
bool Utf8Locale();

// The number of clusters, and the byte offset of cluster `cluster` (text.size() past the end).
std::size_t ClusterCount(const std::string& text);
std::size_t OffsetOfCluster(const std::string& text, std::size_t cluster);

// Whether every byte of `text` is printable ASCII (a space to a tilde): each is a cluster of
// one cell in any locale, none uncertain, so CellsOf is its length and FitCells a part of it
// as it stands. Most of what a frame draws (frames, labels, blanks) is such text, and these
// take it without measuring each character.
bool PrintableAscii(const std::string& text);

// The cells all of `text` takes.
int CellsOf(const std::string& text);

// What shows of `text` in `cells` cells after skipping its first `skip` cells, ready to be
// written: undecodable bytes and control characters replaced, a tab shown as a space, a wide
// cluster cut by either edge shown as blanks, a cluster of no cells dropped. It takes exactly
// min(cells, CellsOf(text) - skip) cells.
std::string FitCells(const std::string& text, int skip, int cells);

// All of `text` as FitCells shows it, for writing outside curses (the normal screen).
std::string ShowableText(const std::string& text);

// The length in bytes of the longest start of `text` that fits in `cells` cells, never
// cutting a cluster.
std::size_t BytesWithin(const std::string& text, int cells);

// Splits `text` into lines of at most `width` cells (at least one), breaking at a space where
// it can (the space is dropped) and keeping the text's own line breaks; a cluster wider than
// the width stands on a line of its own. A final line feed adds no empty line.
std::vector<std::string> Wrap(const std::string& text, int width);

} // namespace kit
