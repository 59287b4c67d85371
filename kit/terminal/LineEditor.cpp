/*
 * Edits one line held as bytes, with the cursor and the scroll kept as byte offsets into it.
 * EditKey passes each key to the methods that edit, move or recall; edits that can bring text
 * together into a new cluster end in SnapCursor, because the other methods count on the cursor
 * being on a boundary. Show works out the visible part and stores the scroll it settles on for the
 * next call. EditKey never calls Remember, so whoever accepts a line has to.
 */
#include "kit/terminal/LineEditor.h"

#include <algorithm>

#include "kit/terminal/CellText.h"

namespace kit {

std::vector<std::size_t> LineEditor::Boundaries() const
{
    std::vector<std::size_t> boundaries;
    std::size_t offset = 0;
    while (offset < text_.size()) {
        boundaries.push_back(offset);
        offset += ClusterAt(text_, offset).bytes;
    }
    boundaries.push_back(text_.size());
    return boundaries;
}

void LineEditor::SnapCursor()
{
    const std::vector<std::size_t> boundaries = Boundaries();
    // The list ends with the text's size, so the capped search finds an entry. With boundaries 0,
    // 3 and 4, a cursor at 1 moves on to 3.
    cursor_ = *std::lower_bound(boundaries.begin(), boundaries.end(), std::min(cursor_, text_.size()));
}

std::size_t LineEditor::Cursor() const
{
    const std::vector<std::size_t> boundaries = Boundaries();
    return std::size_t(std::lower_bound(boundaries.begin(), boundaries.end(), cursor_) - boundaries.begin());
}

std::size_t LineEditor::ClusterCount() const
{
    return kit::ClusterCount(text_);
}

void LineEditor::SetText(const std::string& text)
{
    text_ = text;
    cursor_ = text_.size();
    scroll_ = 0;
    recalled_ = history_.size(); // the program set a new line: browsing starts afresh
}

void LineEditor::Remember()
{
    if (!text_.empty() && (history_.empty() || history_.back() != text_)) {
        // Dropping the oldest line first keeps the history from growing past its limit.
        if (history_.size() == kRemembered)
            history_.erase(history_.begin());
        history_.push_back(text_);
    }
    recalled_ = history_.size();
}

void LineEditor::Recall(std::size_t line)
{
    // Saved only on leaving the typed line; between two remembered lines typed_ must stay as it
    // is. Changes made to a recalled line are not written back to history_, so the next step drops
    // them.
    if (recalled_ == history_.size())
        typed_ = text_;
    recalled_ = line;
    text_ = line == history_.size() ? typed_ : history_[line];
    cursor_ = text_.size();
    scroll_ = 0;
}

bool LineEditor::Earlier()
{
    if (recalled_ == 0 || history_.empty())
        return false;
    Recall(std::min(recalled_, history_.size()) - 1);
    return true;
}

bool LineEditor::Later()
{
    if (recalled_ >= history_.size())
        return false;
    Recall(recalled_ + 1);
    return true;
}

void LineEditor::Insert(const std::string& bytes)
{
    text_.insert(cursor_, bytes);
    cursor_ += bytes.size();
    // Marks that followed the cursor now sit on what was inserted before them.
    SnapCursor();
}

bool LineEditor::Backspace()
{
    if (cursor_ == 0)
        return false;
    // Left moves cursor_ to the start of the cluster, so the old position is kept as the end of
    // what to erase.
    const std::size_t end = cursor_;
    Left();
    text_.erase(cursor_, end - cursor_);
    SnapCursor();
    return true;
}

bool LineEditor::Delete()
{
    if (cursor_ >= text_.size())
        return false;
    text_.erase(cursor_, ClusterAt(text_, cursor_).bytes);
    // What followed the deleted cluster may now join the one before the cursor.
    SnapCursor();
    return true;
}

bool LineEditor::DeleteToStart()
{
    if (cursor_ == 0)
        return false;
    text_.erase(0, cursor_);
    // Offset 0 is a boundary whatever text remains, so no snap is needed.
    cursor_ = 0;
    return true;
}

bool LineEditor::DeleteToEnd()
{
    if (cursor_ >= text_.size())
        return false;
    text_.erase(cursor_);
    return true;
}

bool LineEditor::DeleteWordBefore()
{
    const std::vector<std::size_t> boundaries = Boundaries();
    std::size_t at = std::size_t(std::lower_bound(boundaries.begin(), boundaries.end(), cursor_) - boundaries.begin());
    // Judges a cluster by its first byte. It looks at the one before the index, so the loops test
    // for 0 first.
    const auto blankBefore = [&](std::size_t cluster) {
        const char byte = text_[boundaries[cluster - 1]];
        return byte == ' ' || byte == '\t';
    };
    // In "ab cd " with the cursor at 6, the first loop steps back to 5 and the second to 3,
    // leaving "ab ".
    const std::size_t from = at;
    while (at > 0 && blankBefore(at))
        --at;
    while (at > 0 && !blankBefore(at))
        --at;
    if (at == from)
        return false;
    text_.erase(boundaries[at], cursor_ - boundaries[at]);
    cursor_ = boundaries[at];
    SnapCursor();
    return true;
}

void LineEditor::Left()
{
    if (cursor_ == 0)
        return;
    const std::vector<std::size_t> boundaries = Boundaries();
    // The cursor is past 0, so the entry found is not the first and the one before it exists.
    cursor_ = *(std::lower_bound(boundaries.begin(), boundaries.end(), cursor_) - 1);
}

void LineEditor::Right()
{
    if (cursor_ < text_.size())
        cursor_ += ClusterAt(text_, cursor_).bytes;
}

void LineEditor::Home()
{
    cursor_ = 0;
}

void LineEditor::End()
{
    cursor_ = text_.size();
}

// A width of zero or less returns before scroll_ is touched, so the old scroll survives.
LineEditor::Visible LineEditor::Show(int width)
{
    Visible visible;
    if (width <= 0)
        return visible;
    // Every cluster's cells once, so a long line costs one pass, not one per scroll step.
    std::vector<std::size_t> offsets; // offsets[i]: where cluster i starts
    // Holds one entry more than there are clusters, the last being the total, so the cells between
    // two clusters are a plain subtraction.
    std::vector<int> starts { 0 }; // starts[i]: the cell cluster i starts in
    for (std::size_t offset = 0; offset < text_.size();) {
        const TextCluster cluster = ClusterAt(text_, offset);
        offsets.push_back(offset);
        starts.push_back(starts.back() + cluster.cells);
        offset += cluster.bytes;
    }
    offsets.push_back(text_.size());
    const std::size_t count = starts.size() - 1;
    // Finds the last start at or before the offset, so a scroll that an edit left inside a cluster
    // goes back to that cluster's start.
    const auto indexOf = [&](std::size_t offset) {
        return std::size_t(std::upper_bound(offsets.begin(), offsets.end(), offset) - offsets.begin()) - 1;
    };
    const std::size_t cursor = indexOf(std::min(cursor_, text_.size()));
    // Capping at the cursor scrolls back when it has moved left of the field.
    std::size_t scroll = std::min(indexOf(std::min(scroll_, text_.size())), cursor);
    const auto span = [&](std::size_t from, std::size_t to) { return starts[to] - starts[from]; };
    // The cursor may sit after the last cluster, so it needs a cell of its own.
    while (scroll < cursor && span(scroll, cursor) + 1 > width)
        ++scroll;
    // Deleting at the end pulls the text back in rather than leaving the field half empty.
    while (scroll > 0 && span(scroll - 1, count) + 1 <= width)
        --scroll;
    // Ten one-cell clusters in a width of 5, cursor at the end, settle at 6: four clusters show
    // and the cursor takes cell 4.
    scroll_ = offsets[scroll];
    visible.text = FitCells(text_.substr(scroll_), 0, width);
    visible.cursorCell = std::min(span(scroll, cursor), width - 1);
    visible.before = scroll > 0;
    // Leaves out the cursor's own cell, so text that exactly fills the field counts as fully
    // shown.
    visible.after = span(scroll, count) > width;
    return visible;
}

// A key that only moves the cursor gives false, just like one that is not handled, so false does
// not mean that nothing needs redrawing.
bool LineEditor::EditKey(const TerminalKey& key)
{
    using Kind = TerminalKey::Kind;
    switch (key.kind) {
    case Kind::Text:
        Insert(key.text);
        return true;
    case Kind::Left:
        Left();
        return false;
    case Kind::Right:
        Right();
        return false;
    case Kind::Home:
        Home();
        return false;
    case Kind::Up:
        return Earlier();
    case Kind::Down:
        return Later();
    case Kind::End:
        End();
        return false;
    case Kind::Backspace:
        return Backspace();
    case Kind::Delete:
        return Delete();
    case Kind::Control:
        // The shell's line-editing keys, where no menu item has taken them.
        if (key.IsControl('e')) {
            End();
            return false;
        }
        if (key.IsControl('u'))
            return DeleteToStart();
        if (key.IsControl('k'))
            return DeleteToEnd();
        if (key.IsControl('w'))
            return DeleteWordBefore();
        return false;
    default:
        return false;
    }
}

} // namespace kit
