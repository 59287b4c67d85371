#include "library/ZString.h"

#include <cstring>
#include <string_view>

namespace {

// Read-only storage: a stray write into the shared empty string faults at once.
const char kEmpty[1] = "";

int Length(const char* s)
{
    return static_cast<int>(std::strlen(s));
}

char* NewCopy(const char* s, int count, int capacity)
{
    char* result = new char[capacity];
    std::memcpy(result, s, count);
    result[count] = '\0';
    return result;
}

} // namespace

char* z_empty()
{
    return const_cast<char*>(kEmpty);
}

namespace {

// The UTF-8 encodings of the White_Space characters past ASCII: two bytes from 0xC2, three
// from 0xE1 to 0xE3.
int MultibyteBlankLength(const unsigned char* p, int room)
{
    if (room < 2)
        return 0;
    switch (p[0]) {
    case 0xC2: // U+0085, U+00A0
        return p[1] == 0x85 || p[1] == 0xA0 ? 2 : 0;
    case 0xE1: // U+1680
        return room >= 3 && p[1] == 0x9A && p[2] == 0x80 ? 3 : 0;
    case 0xE2:
        if (room < 3)
            return 0;
        if (p[1] == 0x80) // U+2000 to U+200A, U+2028, U+2029, U+202F
            return (p[2] >= 0x80 && p[2] <= 0x8A) || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF ? 3 : 0;
        return p[1] == 0x81 && p[2] == 0x9F ? 3 : 0; // U+205F
    case 0xE3: // U+3000
        return room >= 3 && p[1] == 0x80 && p[2] == 0x80 ? 3 : 0;
    default:
        return 0;
    }
}

} // namespace

int z_blankAt(const char* s, int at, int end)
{
    if (at >= end)
        return 0;
    const unsigned char c = static_cast<unsigned char>(s[at]);
    // ASCII, nearly every byte a brain ends a value with, stays one compare.
    if (c < 0x80)
        return c != 0 && c <= 32 ? 1 : 0;
    return MultibyteBlankLength(reinterpret_cast<const unsigned char*>(s) + at, end - at);
}

int z_blankBefore(const char* s, int first, int end)
{
    if (end <= first)
        return 0;
    const unsigned char c = static_cast<unsigned char>(s[end - 1]);
    if (c < 0x80)
        return c != 0 && c <= 32 ? 1 : 0;
    // Every blank past ASCII starts with a lead byte, which no sequence before it can hold:
    // a whole encoding ending here is a character of its own.
    for (int length = 2; length <= 3 && end - length >= first; ++length) {
        if (MultibyteBlankLength(reinterpret_cast<const unsigned char*>(s) + end - length, length) == length)
            return length;
    }
    return 0;
}

z_detail::Range z_detail::TrimRange(const char* s, int first, int end)
{
    for (int length; first < end && (length = z_blankAt(s, first, end)) > 0;)
        first += length;
    for (int length; end > first && (length = z_blankBefore(s, first, end)) > 0;)
        end -= length;
    return { first, end };
}

int z_pos(const char* s, const char* find, int from)
{
    int n = Length(s);
    if (from < 0 || from >= n)
        return -1;
    int m = Length(find);
    // An empty find matches nothing, so an empty partial stimulus never answers.
    if (m == 0 || m > n)
        return -1;
    std::string_view::size_type at = std::string_view(s, n).find(std::string_view(find, m), from);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int z_pos(const char* s, char c, int from)
{
    int n = Length(s);
    if (from < 0 || from >= n || c == '\0')
        return -1;
    const void* at = std::memchr(s + from, c, n - from);
    return at ? static_cast<int>(static_cast<const char*>(at) - s) : -1;
}

bool z_inSet(char c, const char* set)
{
    return c != '\0' && std::strchr(set, c) != nullptr;
}

bool z_same(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

char z_char(const char* s, int i)
{
    if (i < 0)
        return '\0';
    // Walk only up to i so that nothing past the terminating NUL is read.
    for (int k = 0; k < i; ++k) {
        if (s[k] == '\0')
            return '\0';
    }
    return s[i];
}

char* z_sub(const char* s, int start, int end)
{
    int n = Length(s);
    if (start < 0 || start > n || end < start)
        return nullptr;
    if (end == start)
        return z_empty();
    if (end <= n)
        return NewCopy(s + start, end - start, end - start + 1);
    // A far-off end must not make us allocate for characters that do not exist.
    return NewCopy(s + start, n - start, n - start + 1);
}

char* z_subd(char* s, int start, int end)
{
    char* result = z_sub(s, start, end);
    z_del(s);
    return result;
}

namespace {

void FindCore(const char* s, int n, int& first, int& end)
{
    first = 0;
    end = n;
    z_trimRange(s, first, end);
}

} // namespace

char* z_trim(const char* s)
{
    int n = Length(s);
    int first, end;
    FindCore(s, n, first, end);
    if (first == 0 && end == n)
        return NewCopy(s, n, n + 1);
    return z_sub(s, first, end);
}

char* z_trimd(char* s)
{
    int n = Length(s);
    int first, end;
    FindCore(s, n, first, end);
    if (first == 0 && end == n)
        return s;
    return z_subd(s, first, end);
}

char* z_swap(const char* s, const char* from, const char* to)
{
    int pairs = Length(from);
    if (pairs != Length(to))
        return nullptr;
    // Applying the pairs in order to each byte value once gives the same chained result
    // as applying them at every position.
    unsigned char map[256];
    for (int c = 0; c < 256; ++c) {
        unsigned char mapped = static_cast<unsigned char>(c);
        for (int j = 0; j < pairs; ++j) {
            if (mapped == static_cast<unsigned char>(from[j]))
                mapped = static_cast<unsigned char>(to[j]);
        }
        map[c] = mapped;
    }
    int n = Length(s);
    char* result = new char[n < 256 ? 256 : n + 1];
    for (int p = 0; p < n; ++p)
        result[p] = static_cast<char>(map[static_cast<unsigned char>(s[p])]);
    result[n] = '\0';
    return result;
}

char* z_copy(char* dst, const char* src)
{
    std::strcpy(dst, src);
    return dst;
}

char* z_cat(char* dst, const char* src)
{
    std::strcat(dst, src);
    return dst;
}

void z_copyd(char* dst, char* src)
{
    z_copy(dst, src);
    delete[] src;
}

void z_catd(char* dst, char* src)
{
    z_cat(dst, src);
    delete[] src;
}

void z_del(char* s)
{
    if (s != nullptr && s != kEmpty)
        delete[] s;
}
