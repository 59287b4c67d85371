#pragma once

// String routines over NUL-terminated byte arrays, and the ownership rule they share.
//
// A heap string is allocated with new[] and released with z_del. The extraction routines
// return the shared empty string, z_empty(), for the empty results named below; nothing
// writes into it or releases it. A routine whose name ends in "d" consumes one argument.
// Lengths and positions count bytes; a position outside a string gives -1 or NUL.
// Only z_del accepts a null argument.

// The one shared, read-only empty string. Compare by address to recognise it.
char* z_empty();

// Blanks, the one test of every trimming step: a byte from 1 to 32, or the whole UTF-8
// encoding of a Unicode White_Space character (U+0085, U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000). Every other byte is no blank: 127, the bytes of
// any other character, and a byte that is not part of a valid UTF-8 sequence.

// The length of the blank that starts at s[at] and ends at or before end, or 0.
int z_blankAt(const char* s, int at, int end);
// The length of the blank that ends just before s[end] and starts at or after first, or 0.
int z_blankBefore(const char* s, int first, int end);
// Narrows [first, end) of s to what trimming keeps: whole blanks go from both ends, so no
// UTF-8 sequence is ever cut in two.
inline void z_trimRange(const char* s, int& first, int& end);

// False for a byte that no blank starts with: a quick test that lets a search skip the
// blank test for most bytes. True for the bytes 0 to 32 and 128 to 255, in one signed
// compare, since a search runs it on every head of a brain.
inline bool z_mayStartBlank(char c)
{
    return static_cast<signed char>(c) <= 32;
}

// Position of the first occurrence of find in s at or after from, or -1.
// from outside [0, length of s) gives -1, and so does an empty find.
int z_pos(const char* s, const char* find, int from);
// Position of the first c in s at or after from, or -1. A NUL c is never found.
int z_pos(const char* s, char c, int from);

// True when c is one of the characters of set; never for NUL or an empty set.
bool z_inSet(char c, const char* set);
// Equal byte for byte, lengths included.
bool z_same(const char* a, const char* b);
// s[i] when 0 <= i < length of s, otherwise NUL.
char z_char(const char* s, int i);

// The characters of s from start up to, not including, end, as a new heap string of
// end - start + 1 bytes (just enough for what is copied when end passes the end of s).
// Null when start < 0, start > length or end < start; z_empty() when end == start.
char* z_sub(const char* s, int start, int end);
// As z_sub, then releases s by the rule of z_del, whatever the outcome.
char* z_subd(char* s, int start, int end);

// s without leading and trailing blanks (z_trimRange): z_empty() when s is blank only, otherwise a new
// heap string (a copy of s when there is nothing to trim, an empty one when s is empty).
char* z_trim(const char* s);
// As z_trim, but returns s itself when there is nothing to trim (or s is empty);
// otherwise releases s and returns as z_subd does.
char* z_trimd(char* s);

// A copy of s in which, at each position, every pair (from[j], to[j]) is applied in turn,
// so a later pair sees what an earlier one produced. Null when from and to differ in
// length. The result has room for at least 256 bytes, more when s needs it.
char* z_swap(const char* s, const char* from, const char* to);

// Copy or append src with its NUL into dst, which the caller has sized; return dst.
char* z_copy(char* dst, const char* src);
char* z_cat(char* dst, const char* src);
// As z_copy and z_cat, then release src with delete[], even when it is empty.
// src must be a heap string, never z_empty().
void z_copyd(char* dst, char* src);
void z_catd(char* dst, char* src);

// Releases every non-null string except z_empty().
void z_del(char* s);

namespace z_detail {
struct Range {
    int first;
    int end;
};
// z_trimRange past its inline test; by value, so that the caller's range stays in registers.
Range TrimRange(const char* s, int first, int end);
}

// Nearly every value starts and ends with a printable ASCII character (33 to 127): a byte
// compare at each end, inline, settles it, as the interpreter's searches need.
inline void z_trimRange(const char* s, int& first, int& end)
{
    // As a signed byte, exactly the bytes 33 to 127 are above 32.
    const auto printable = [](char c) { return static_cast<signed char>(c) > 32; };
    if (first < end && printable(s[first]) && printable(s[end - 1]))
        return;
    const z_detail::Range core = z_detail::TrimRange(s, first, end);
    first = core.first;
    end = core.end;
}
