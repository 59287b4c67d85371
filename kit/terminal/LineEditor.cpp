#include "LineEditor.h"

#include <algorithm>

namespace kit {
namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The byte offset of character `character`, or text.size() past the end.
std::size_t OffsetOf(const std::string& text, std::size_t character)
{
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size(); ++offset) {
        if (IsContinuation(static_cast<unsigned char>(text[offset])))
            continue;
        if (seen++ == character)
            return offset;
    }
    return text.size();
}

} // namespace

std::size_t Utf8Length(const std::string& text)
{
    return std::size_t(std::count_if(
        text.begin(), text.end(), [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

std::string Utf8Slice(const std::string& text, std::size_t first, std::size_t count)
{
    const std::size_t begin = OffsetOf(text, first);
    const std::size_t end = OffsetOf(text, first + count);
    return text.substr(begin, end - begin);
}

std::size_t LineEditor::CharacterCount() const
{
    return Utf8Length(text_);
}

std::size_t LineEditor::ByteOffset(std::size_t character) const
{
    return OffsetOf(text_, character);
}

void LineEditor::SetText(const std::string& text)
{
    text_ = text;
    cursor_ = CharacterCount();
    scroll_ = 0;
}

void LineEditor::Insert(const std::string& utf8)
{
    text_.insert(ByteOffset(cursor_), utf8);
    cursor_ += Utf8Length(utf8);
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
    text_.erase(begin, ByteOffset(cursor_ + 1) - begin);
    return true;
}

void LineEditor::Left()
{
    if (cursor_ > 0)
        --cursor_;
}

void LineEditor::Right()
{
    if (cursor_ < CharacterCount())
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
    const std::size_t cells = std::size_t(width);
    // The cursor may sit after the last character, so it needs a cell of its own.
    if (cursor_ < scroll_)
        scroll_ = cursor_;
    else if (cursor_ >= scroll_ + cells)
        scroll_ = cursor_ - cells + 1;
    // Deleting at the end pulls the text back in rather than leaving the field half empty.
    const std::size_t count = CharacterCount();
    if (scroll_ > 0 && count + 1 < scroll_ + cells)
        scroll_ = count + 1 > cells ? count + 1 - cells : 0;
    scroll_ = std::min(scroll_, cursor_);
    visible.text = Utf8Slice(text_, scroll_, cells);
    visible.cursorCell = int(cursor_ - scroll_);
    return visible;
}

} // namespace kit
