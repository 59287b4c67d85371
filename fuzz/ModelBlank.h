#pragma once

// The fuzzers' own reading of what trimming removes, written apart from the library's: the
// text is decoded into characters from its start (a byte that begins no well-formed UTF-8
// sequence is a character of its own), and whole characters go from both ends while they
// are a control character, the space, or a Unicode White_Space code point.

#include <cstddef>
#include <string>
#include <vector>

namespace model {

struct Character {
    std::size_t start;
    std::size_t length;
    bool blank;
};

inline bool IsWhiteSpace(char32_t code)
{
    return (code >= 1 && code <= 32) || code == 0x85 || code == 0xA0 || code == 0x1680
        || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F
        || code == 0x205F || code == 0x3000;
}

inline std::vector<Character> Characters(const std::string& s)
{
    std::vector<Character> characters;
    for (std::size_t at = 0; at < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[at]);
        std::size_t length = lead < 0x80   ? 1
            : lead >= 0xF0 && lead <= 0xF4 ? 4
            : lead >= 0xE0 && lead <= 0xEF ? 3
            : lead >= 0xC2 && lead <= 0xDF ? 2
                                           : 0;
        char32_t code = length == 1 ? lead
            : length == 2           ? lead & 0x1F
            : length == 3           ? lead & 0x0F
                                    : lead & 0x07;
        bool wellFormed = length > 0 && at + length <= s.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(s[at + k]);
            wellFormed = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        const char32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (wellFormed && (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            wellFormed = false;
        if (!wellFormed) {
            characters.push_back({ at, 1, false });
            ++at;
            continue;
        }
        characters.push_back({ at, length, IsWhiteSpace(code) });
        at += length;
    }
    return characters;
}

// The trimmed core [first, end) of s.
inline void Core(const std::string& s, std::size_t& first, std::size_t& end)
{
    std::vector<Character> characters = Characters(s);
    std::size_t low = 0;
    std::size_t high = characters.size();
    while (low < high && characters[low].blank)
        ++low;
    while (high > low && characters[high - 1].blank)
        --high;
    first = low < characters.size() ? characters[low].start : s.size();
    end = high > low ? characters[high - 1].start + characters[high - 1].length : first;
}

inline std::string Trim(const std::string& s)
{
    std::size_t first, end;
    Core(s, first, end);
    return s.substr(first, end - first);
}

} // namespace model
