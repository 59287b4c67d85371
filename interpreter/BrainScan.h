#pragma once

// The one search for the brain format's markers. The interpreter finds every head, response
// and end marker with it, and a tool that reads brains uses it too, so both agree on where
// every marker stands: a marker is its three characters wherever they occur, at a line's
// start or inside any text, case-sensitive, with no escape.

#include <cstdint>
#include <string_view>

// VURL_SCAN_PLAIN leaves the vector search out here too, as in BrainScan.cpp.
#if defined(__SSE2__) && !defined(VURL_SCAN_PLAIN)
#define VURL_SCAN_INLINE_SSE2 1
#include <emmintrin.h>
#endif

namespace BrainScan {

// The format's markers, each exactly three characters.
constexpr std::string_view kName = "n>>";
constexpr std::string_view kVersion = "v>>";
constexpr std::string_view kExact = "s>>";
constexpr std::string_view kPartial = "p>>";
constexpr std::string_view kPartialQuestion = "p?>";
constexpr std::string_view kElse = "e>>";
constexpr std::string_view kElseQuestion = "e?>";
constexpr std::string_view kResponse = "r>>";
constexpr std::string_view kEnd = "<<<";

// A marker's value starts this many characters after the marker's first character: the
// three marker characters and one separator, whatever it is, are skipped.
constexpr int kValueOffset = 4;

// Position in text of the first occurrence of marker that starts at or after from, or -1
// when there is none or from lies outside [0, text.size()). A marker overlapping the end of
// text is no occurrence. Gives what a plain substring search gives, for any marker (three
// characters is the fast case); an empty marker is never found. Reads only text.
int Find(std::string_view text, std::string_view marker, int from);

// The number of occurrences of marker that start in [from, to) of text (to past the text's
// end counts as its end); 0 when from lies outside the text or from >= to.
int Count(std::string_view text, std::string_view marker, int from, int to);

// The three characters of a marker.
struct Marker {
    char first;
    char middle;
    char last;
};

namespace detail {

// Writes the positions of the markers that start in [from, to) to out, in order, and gives
// how many; out has room for to - from of them. Needs 0 <= from <= to <= size.
int Collect(const char* data, int size, Marker marker, int from, int to, int* out);

// FindLineFeed past the first 64 characters from from, and wherever the inline search is
// not built.
int FindLineFeedFrom(const char* data, int size, int from);

} // namespace detail

// Position of the first line feed in text at or after from, or -1 (from outside text: -1).
inline int FindLineFeed(std::string_view text, int from)
{
    const int size = static_cast<int>(text.size());
    if (from < 0 || from >= size)
        return -1;
    const char* data = text.data();
#if VURL_SCAN_INLINE_SSE2
    // Most lines of a brain are short: one look at the next 64 characters, inline and with
    // no branch per 16, finds their end.
    if (from + 64 <= size) {
        const __m128i lineFeed = _mm_set1_epi8('\n');
        auto ends = [&](int p) {
            __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
            return static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineFeed))));
        };
        std::uint64_t mask
            = ends(from) | ends(from + 16) << 16 | ends(from + 32) << 32 | ends(from + 48) << 48;
        if (mask != 0)
            return from + __builtin_ctzll(mask);
        from += 64;
    }
#endif
    return detail::FindLineFeedFrom(data, size, from);
}

// A head as FirstHead visits it: where its marker stands, and the line feed that ends its
// value, sought only when asked for: most heads are turned away by their first characters.
class Head {
public:
    Head(std::string_view text, int at)
        : text(text)
        , at(at)
    {
    }

    int At() const { return at; }
    int ValueStart() const { return at + kValueOffset; }

    // The character at the value's start and the next: NUL past the text's end.
    char ValueCharacter(int index) const
    {
        int p = at + kValueOffset + index;
        return p < static_cast<int>(text.size()) ? text[p] : '\0';
    }

    // The first line feed at or after the value's start, or -1 when none is left.
    int LineEnd()
    {
        if (!sought) {
            lineEnd = FindLineFeed(text, at + kValueOffset);
            sought = true;
        }
        return lineEnd;
    }

    bool LineEndSought() const { return sought; }

private:
    std::string_view text;
    int at;
    int lineEnd = -1;
    bool sought = false;
};

// Visits the heads of one kind as Respond's phases meet them: the first occurrence of
// marker in text, then the first at or after the line feed that ends its value (the first
// line feed at or after its value's start), and so on; an occurrence inside a visited
// head's value is passed over, and a head with no line feed after it ends the walk.
// visit(head) is called for each in file order. Gives the line end of the first head for
// which visit answers true, else -1.
//
// The occurrences of a stretch of text are collected in one vector scan and then visited,
// so that a head costs little more than its own test: the search for the next one is not
// started afresh (and mispredicted) at each, and a head that visit turns away without its
// line end is not searched for it either when the next head starts a later line.
template <class Visit> int FirstHead(std::string_view text, std::string_view marker, Visit visit)
{
    const int size = static_cast<int>(text.size());
    if (marker.size() != 3) {
        for (int at = Find(text, marker, 0); at >= 0;) {
            Head head(text, at);
            if (visit(head) || head.LineEnd() < 0)
                return head.LineEnd();
            at = Find(text, marker, head.LineEnd());
        }
        return -1;
    }
    const Marker characters { marker[0], marker[1], marker[2] };
    constexpr int kLongestStretch = 4096;
    int found[kLongestStretch];
    // Stretches grow, so that a walk answered near the text's start stays short.
    int stretch = 256;
    int resume = 0; // no head before this: past the last visited head's line
    for (int scanned = 0; scanned < size;) {
        const int end = size - scanned > stretch ? scanned + stretch : size;
        const int count = detail::Collect(text.data(), size, characters, scanned, end, found);
        scanned = end;
        if (stretch < kLongestStretch)
            stretch *= 4;
        for (int k = 0; k < count; ++k) {
            Head head(text, found[k]);
            if (head.At() < resume)
                continue;
            if (visit(head))
                return head.LineEnd();
            // A line feed just before the next head, inside this one's value or after it,
            // shows that this head's line ended before the next one.
            if (!head.LineEndSought() && k + 1 < count && found[k + 1] - 1 >= head.ValueStart()
                && text[found[k + 1] - 1] == '\n') {
                resume = found[k + 1];
                continue;
            }
            resume = head.LineEnd();
            if (resume < 0)
                return -1;
        }
        // A long value: nothing inside it is a head.
        if (resume > scanned)
            scanned = resume;
    }
    return -1;
}

} // namespace BrainScan
