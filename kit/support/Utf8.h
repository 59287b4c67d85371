#pragma once
// Decoding UTF-8 one character at a time, the one way every display reads text: a byte that
// does not begin a well-formed sequence is a character of its own, so decoding always goes on.

#include <cstddef>
#include <string_view>

namespace kit {

// One character of text: its code point (U+FFFD for a malformed byte) and its length.
struct Utf8Character {
    char32_t code = 0;
    std::size_t bytes = 0;
};

// The character that starts at byte `offset` (< text.size()). A byte that does not begin a
// well-formed sequence (overlong, surrogate, past U+10FFFF, cut short) is one character.
Utf8Character DecodeAt(std::string_view text, std::size_t offset);

} // namespace kit
