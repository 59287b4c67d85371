#include "CellText.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace kit {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
const char* const kReplacementUtf8 = "\xEF\xBF\xBD";

bool Utf8Locale()
{
    return MB_CUR_MAX > 1;
}

bool IsControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// The bytes that show `character` (taken from `text` at `offset`) on the terminal.
std::string Shown(const std::string& text, std::size_t offset, const Utf8Character& character)
{
    if (character.code == '\t')
        return " ";
    if (!Utf8Locale()) {
        const bool ascii = character.code < 0x80 && !IsControl(character.code);
        return ascii ? std::string(1, char(character.code)) : "?";
    }
    if (character.code == kReplacement || IsControl(character.code) || wcwidth(wchar_t(character.code)) < 0)
        return kReplacementUtf8;
    return text.substr(offset, character.bytes);
}

} // namespace

std::string WellFormed(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Character character = DecodeAt(text, offset);
        // A real U+FFFD takes three bytes; a malformed byte decodes to it alone.
        if (character.code == kReplacement && character.bytes == 1)
            out += kReplacementUtf8;
        else
            out.append(text, offset, character.bytes);
        offset += character.bytes;
    }
    return out;
}

int CellsOfCode(char32_t code)
{
    if (code == '\t' || !Utf8Locale() || IsControl(code))
        return 1;
    const int cells = wcwidth(wchar_t(code));
    return cells < 0 ? 1 : std::min(cells, 2);
}

std::size_t CharacterCount(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += DecodeAt(text, offset).bytes)
        ++count;
    return count;
}

std::size_t OffsetOfCharacter(const std::string& text, std::size_t character)
{
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size() && seen < character; ++seen)
        offset += DecodeAt(text, offset).bytes;
    return offset;
}

int CellsOf(const std::string& text)
{
    int cells = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Character character = DecodeAt(text, offset);
        cells += CellsOfCode(character.code);
        offset += character.bytes;
    }
    return cells;
}

std::string FitCells(const std::string& text, int skip, int cells)
{
    std::string shown;
    if (cells <= 0)
        return shown;
    skip = std::max(skip, 0);
    const int end = skip + cells;
    int at = 0; // the cell the next character starts in
    bool baseShown = false; // whether marks here have their character to sit on
    for (std::size_t offset = 0; offset < text.size() && at <= end;) {
        const Utf8Character character = DecodeAt(text, offset);
        const int width = CellsOfCode(character.code);
        if (width == 0) {
            if (baseShown)
                shown += Shown(text, offset, character);
        } else if (at >= skip && at + width <= end) {
            shown += Shown(text, offset, character);
            baseShown = true;
        } else {
            // A wide character cut by an edge: its cells inside the field show blank.
            const int inside = std::min(at + width, end) - std::max(at, skip);
            if (inside > 0)
                shown.append(std::size_t(inside), ' ');
            baseShown = false;
            if (at + width > end)
                break;
        }
        at += width;
        offset += character.bytes;
    }
    return shown;
}

std::string ShowableText(const std::string& text)
{
    return FitCells(text, 0, CellsOf(text));
}

std::size_t BytesWithin(const std::string& text, int cells)
{
    int at = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const Utf8Character character = DecodeAt(text, offset);
        const int width = CellsOfCode(character.code);
        if (width > 0 && at + width > cells)
            break;
        at += width;
        offset += character.bytes;
    }
    return offset;
}

} // namespace kit
