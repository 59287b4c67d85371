#include "LineEditor.h"

#include <algorithm>
#include <vector>

#include "CellText.h"

// Text is kept well-formed, as it is shown: then text joined at a character's edge still
// splits into the same characters, and the cursor's index keeps its meaning.
namespace kit {

std::size_t LineEditor::CharacterCount() const
{
    return kit::CharacterCount(text_);
}

std::size_t LineEditor::ByteOffset(std::size_t character) const
{
    return OffsetOfCharacter(text_, character);
}

bool LineEditor::IsMark(std::size_t character) const
{
    const std::size_t offset = ByteOffset(character);
    return offset < text_.size() && CellsOfCode(DecodeAt(text_, offset).code) == 0;
}

void LineEditor::SetText(const std::string& text)
{
    text_ = WellFormed(text);
    cursor_ = CharacterCount();
    scroll_ = 0;
}

void LineEditor::Insert(const std::string& utf8)
{
    const std::string inserted = WellFormed(utf8);
    text_.insert(ByteOffset(cursor_), inserted);
    cursor_ += kit::CharacterCount(inserted);
    // Marks that led the text now sit on what was inserted before them.
    while (IsMark(cursor_))
        ++cursor_;
}

bool LineEditor::Backspace()
{
    if (cursor_ == 0)
        return false;
    Left();
    return Delete();
}

bool LineEditor::Delete()
{
    if (cursor_ >= CharacterCount())
        return false;
    const std::size_t begin = ByteOffset(cursor_);
    std::size_t end = cursor_ + 1;
    while (IsMark(end))
        ++end;
    text_.erase(begin, ByteOffset(end) - begin);
    return true;
}

bool LineEditor::DeleteToStart()
{
    if (cursor_ == 0)
        return false;
    text_.erase(0, ByteOffset(cursor_));
    cursor_ = 0;
    return true;
}

bool LineEditor::DeleteToEnd()
{
    if (cursor_ >= CharacterCount())
        return false;
    text_.erase(ByteOffset(cursor_));
    return true;
}

bool LineEditor::DeleteWordBefore()
{
    const auto blankBefore = [&](std::size_t character) {
        const char byte = text_[ByteOffset(character - 1)];
        return byte == ' ' || byte == '\t';
    };
    std::size_t start = cursor_;
    while (start > 0 && blankBefore(start))
        --start;
    while (start > 0 && !blankBefore(start))
        --start;
    if (start == cursor_)
        return false;
    const std::size_t begin = ByteOffset(start);
    text_.erase(begin, ByteOffset(cursor_) - begin);
    cursor_ = start;
    return true;
}

void LineEditor::Left()
{
    while (cursor_ > 0 && IsMark(--cursor_)) { }
}

void LineEditor::Right()
{
    if (cursor_ < CharacterCount())
        ++cursor_;
    while (IsMark(cursor_))
        ++cursor_;
}

void LineEditor::Home()
{
    cursor_ = 0;
}

void LineEditor::End()
{
    cursor_ = CharacterCount();
}

LineEditor::Visible LineEditor::Show(int width)
{
    Visible visible;
    if (width <= 0)
        return visible;
    // Every character's cells once, so a long line costs one pass, not one per scroll step.
    std::vector<int> starts { 0 }; // starts[i]: the cell character i starts in
    for (std::size_t offset = 0; offset < text_.size();) {
        const Utf8Character character = DecodeAt(text_, offset);
        starts.push_back(starts.back() + CellsOfCode(character.code));
        offset += character.bytes;
    }
    const std::size_t count = starts.size() - 1;
    cursor_ = std::min(cursor_, count);
    const auto span = [&](std::size_t from, std::size_t to) { return starts[to] - starts[from]; };
    // The cursor may sit after the last character, so it needs a cell of its own.
    scroll_ = std::min(scroll_, cursor_);
    while (scroll_ < cursor_ && span(scroll_, cursor_) + 1 > width)
        ++scroll_;
    // Deleting at the end pulls the text back in rather than leaving the field half empty.
    while (scroll_ > 0 && span(scroll_ - 1, count) + 1 <= width)
        --scroll_;
    visible.text = FitCells(text_.substr(ByteOffset(scroll_)), 0, width);
    visible.cursorCell = std::min(span(scroll_, cursor_), width - 1);
    return visible;
}

} // namespace kit
