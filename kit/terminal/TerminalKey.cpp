/*
 * Turns input bytes into characters and characters into key meanings. TerminalScreen passes bytes
 * to DecodeLocale until a character is complete, then gives its code to KeyOfCharacter, which
 * spells printable ones through Utf8Of. For characters beyond ASCII it then puts the terminal's
 * own bytes back as the text.
 */
#include "kit/terminal/TerminalKey.h"

#include <cwchar>

namespace kit {

TerminalKey KeyOfCharacter(char32_t code)
{
    using Kind = TerminalKey::Kind;
    // These cases come before the range below, which would otherwise make Tab (9) Ctrl+I.
    switch (code) {
    case '\t':
        return { Kind::Tab, {} };
    case '\r':
    case '\n':
        return { Kind::Enter, {} };
    case 0x08:
    case 0x7F:
        return { Kind::Backspace, {} };
    case 0x1B:
        return { Kind::Escape, {} };
    case 0x03:
        return { Kind::Interrupt, {} };
    case 0x1A:
        return { Kind::Suspend, {} };
    default:
        break;
    }
    // Code 17 gives 'a' + 16, the letter "q".
    if (code >= 1 && code <= 26)
        return { Kind::Control, std::string(1, char('a' + code - 1)) };
    if (code < 0x20 || (code >= 0x80 && code < 0xA0))
        return { Kind::None, {} };
    return { Kind::Text, Utf8Of(code) };
}

LocaleCharacter DecodeLocale(const std::string& bytes)
{
    // The state starts fresh on each call, so a caller with more bytes must pass the character
    // again from its first byte.
    std::mbstate_t state {};
    wchar_t wide = 0;
    const std::size_t taken = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    if (taken == std::size_t(-2))
        return { 0, 0, true };
    if (taken == std::size_t(-1))
        return { 0xFFFD, 1, false };
    // A NUL byte decodes as zero bytes taken; it is still one byte of input.
    return { char32_t(wide), taken == 0 ? 1 : taken, false };
}

std::string Utf8Of(char32_t code)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        // U+00E9 becomes 0xC3 0xA9: its top bits give 3, its low six 0x29.
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace kit
