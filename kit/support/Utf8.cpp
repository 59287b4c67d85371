/*
 * Reads a sequence's length from its lead byte, gathers six bits from each following byte and
 * checks the result's range; each failure returns length 1, so a caller that adds the length moves
 * on by a single byte and tries again there.
 */
#include "kit/support/Utf8.h"

namespace kit {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

Utf8Character DecodeAt(std::string_view text, std::size_t offset)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return { lead, 1 };
    std::size_t length;
    char32_t code;
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return { kReplacement, 1 };
    }
    if (offset + length > text.size())
        return { kReplacement, 1 };
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return { kReplacement, 1 };
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // The bytes 0xC0 0x80 gather to 0, below the 0x80 a two-byte sequence must reach.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return { kReplacement, 1 };
    return { code, length };
}

} // namespace kit
