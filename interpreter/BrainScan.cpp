#include "interpreter/BrainScan.h"

#include "interpreter/BrainFormat.h"
#include "library/ZString.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VURL_SCAN_PLAIN)
#define VURL_SCAN_X86 1
#include <immintrin.h>
#endif

namespace {

using BrainScan::kMarkerLength;

// Where a marker's middle and last characters stand after its first.
constexpr int kMiddle = 1;
constexpr int kLast = kMarkerLength - 1;

struct Marker {
    char first;
    char middle;
    char last;
};

// Writes the positions of the markers that start in [from, to) to out, in order; gives how
// many. Needs 0 <= from <= to <= size.
int CollectPlain(const char* data, int size, Marker m, int from, int to, int* out)
{
    int count = 0;
    for (int p = from; p < to && p + kMarkerLength <= size; ++p) {
        if (data[p] == m.first && data[p + kMiddle] == m.middle && data[p + kLast] == m.last)
            out[count++] = p;
    }
    return count;
}

#if VURL_SCAN_X86

// The vector widths: each tests one register of positions at once, those whose first and
// last characters are the marker's set in Match's result; Mask gives them as bits, None
// tells whether a result (or several, joined by Join) holds any. Vectors go by reference, so
// that the code around them, built for every processor, passes none by value.
struct Sse2 {
    static constexpr int kWidth = 16;
    using Vector = __m128i;
    explicit Sse2(Marker m)
        : first(_mm_set1_epi8(m.first))
        , last(_mm_set1_epi8(m.last))
    {
    }
    void Match(const char* at, Vector& out) const
    {
        __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + kLast));
        out = _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last));
    }
    static void Join(Vector& into, const Vector& v) { into = _mm_or_si128(into, v); }
    static bool None(const Vector& v) { return _mm_movemask_epi8(v) == 0; }
    static std::uint64_t Mask(const Vector& v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
    __m128i first;
    __m128i last;
};

#ifndef VURL_SCAN_NO_AVX2
struct Avx2 {
    static constexpr int kWidth = 32;
    using Vector = __m256i;
    __attribute__((target("avx2"))) explicit Avx2(Marker m)
        : first(_mm256_set1_epi8(m.first))
        , last(_mm256_set1_epi8(m.last))
    {
    }
    __attribute__((target("avx2"))) void Match(const char* at, Vector& out) const
    {
        __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + kLast));
        out = _mm256_and_si256(_mm256_cmpeq_epi8(head, first), _mm256_cmpeq_epi8(tail, last));
    }
    __attribute__((target("avx2"))) static void Join(Vector& into, const Vector& v) { into = _mm256_or_si256(into, v); }
    __attribute__((target("avx2"))) static bool None(const Vector& v) { return _mm256_testz_si256(v, v) != 0; }
    __attribute__((target("avx2"))) static std::uint64_t Mask(const Vector& v)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    }
    __m256i first;
    __m256i last;
};
#endif

// CollectPlain, 64 positions a round. A round's loads reach two characters past it, so the
// text's last positions are taken by one more round that ends there and overlaps the one
// before, its positions taken already masked off; only a text shorter than a round is left
// to the plain loop. A candidate is written at once and counted only when its middle
// character is the marker's, which costs less than a branch on it.
template <class Isa>
__attribute__((always_inline)) inline int CollectRounds(const char* data, int size, Marker m, int from, int to, int* out)
{
    constexpr int kRound = 64;
    const Isa vector(m);
    int count = 0;
    auto take = [&](int base, std::uint64_t candidates) {
        for (; candidates != 0; candidates &= candidates - 1) {
            int at = base + __builtin_ctzll(candidates);
            out[count] = at;
            count += data[at + kMiddle] == m.middle;
        }
    };
    constexpr int kPerRound = kRound / Isa::kWidth;
    auto mask = [](const typename Isa::Vector* matches) {
        std::uint64_t candidates = 0;
#pragma GCC unroll 8
        for (int k = 0; k < kPerRound; ++k)
            candidates |= Isa::Mask(matches[k]) << k * Isa::kWidth;
        return candidates;
    };
    auto round = [&](int base) {
        typename Isa::Vector matches[kPerRound];
#pragma GCC unroll 8
        for (int k = 0; k < kPerRound; ++k)
            vector.Match(data + base + k * Isa::kWidth, matches[k]);
        return mask(matches);
    };
    int p = from;
    // Two rounds at a time, passed over at one vector test when neither holds a candidate:
    // the masks are made only for the few that hold one.
    for (; p + 2 * kRound <= to && p + 2 * kRound + kLast <= size; p += 2 * kRound) {
        typename Isa::Vector matches[2 * kPerRound];
#pragma GCC unroll 8
        for (int k = 0; k < 2 * kPerRound; ++k)
            vector.Match(data + p + k * Isa::kWidth, matches[k]);
        typename Isa::Vector any = matches[0];
#pragma GCC unroll 8
        for (int k = 1; k < 2 * kPerRound; ++k)
            Isa::Join(any, matches[k]);
        if (Isa::None(any))
            continue;
        take(p, mask(matches));
        take(p + kRound, mask(matches + kPerRound));
    }
    for (; p + kRound <= to && p + kRound + kLast <= size; p += kRound)
        take(p, round(p));
    const int end = to < size - kLast ? to : size - kLast;
    if (p < end && end >= kRound) {
        const int overlapping = end - kRound;
        take(overlapping, round(overlapping) & ~std::uint64_t { 0 } << (p - overlapping));
        p = end;
    }
    return count + CollectPlain(data, size, m, p, to, out + count);
}

int CollectSse2(const char* data, int size, Marker m, int from, int to, int* out)
{
    return CollectRounds<Sse2>(data, size, m, from, to, out);
}

#ifndef VURL_SCAN_NO_AVX2
// Clears the upper halves of the AVX registers before it returns: SSE instructions run while
// they are in use cost over a hundred nanoseconds each on some processors, and the compiler
// does not always clear them by itself.
__attribute__((target("avx2"), flatten)) int CollectAvx2(const char* data, int size, Marker m, int from, int to, int* out)
{
    int count = CollectRounds<Avx2>(data, size, m, from, to, out);
    _mm256_zeroupper();
    return count;
}

bool HasAvx2()
{
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}
#endif

#endif

// FindLineFeed. Most lines of a brain are short: one look at the next 64 characters, with
// no branch per 16, finds their end without a call.
inline int LineFeedFrom(std::string_view text, int from)
{
    const int size = static_cast<int>(text.size());
    if (from < 0 || from >= size)
        return -1;
    const char* data = text.data();
#if VURL_SCAN_X86
    constexpr int kLook = 64; // four registers of 16, one bit each in the mask
    if (from + kLook <= size) {
        const __m128i lineFeed = _mm_set1_epi8('\n');
        auto ends = [&](int p) {
            __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineFeed))));
        };
        std::uint64_t mask = ends(from) | ends(from + 16) << 16 | ends(from + 32) << 32 | ends(from + 48) << 48;
        if (mask != 0)
            return from + __builtin_ctzll(mask);
        from += kLook;
    }
#endif
    const void* at = std::memchr(data + from, '\n', size - from);
    return at ? static_cast<int>(static_cast<const char*>(at) - data) : -1;
}

int Collect(const char* data, int size, Marker m, int from, int to, int* out)
{
#if VURL_SCAN_X86 && !defined(VURL_SCAN_NO_AVX2)
    if (HasAvx2())
        return CollectAvx2(data, size, m, from, to, out);
#endif
#if VURL_SCAN_X86
    return CollectSse2(data, size, m, from, to, out);
#else
    return CollectPlain(data, size, m, from, to, out);
#endif
}

} // namespace

namespace BrainScan {

MarkerSearch::MarkerSearch(std::string_view text, std::string_view marker)
    : text(text)
    , marker(marker)
{
}

int MarkerSearch::Next(int from)
{
    const int size = static_cast<int>(text.size());
    if (from < 0 || from >= size || marker.empty())
        return -1;
    if (marker.size() != kMarkerLength) {
        std::string_view::size_type at = text.find(marker, from);
        return at == std::string_view::npos ? -1 : static_cast<int>(at);
    }
    if (from < scannedFrom) {
        scannedFrom = scanned = from;
        count = next = 0;
    }
    // Back within what is collected: only as far as from needs.
    while (next > 0 && found[next - 1] >= from)
        --next;
    for (;;) {
        while (next < count && found[next] < from)
            ++next;
        if (next < count)
            return found[next];
        if (scanned >= size)
            return -1;
        // Nothing between the last stretch and from holds an occurrence worth collecting.
        scannedFrom = scanned > from ? scanned : from;
        scanned = size - scannedFrom > stretch ? scannedFrom + stretch : size;
        if (stretch < kLongestStretch)
            stretch *= 4;
        count = Collect(text.data(), size, { marker[0], marker[1], marker[2] }, scannedFrom, scanned, found);
        next = 0;
    }
}

StartFilter StartFilter::Any()
{
    return StartFilter(Kind::Any);
}

StartFilter StartFilter::Equal(std::string_view foldedLine)
{
    StartFilter filter(Kind::Equal);
    if (!foldedLine.empty())
        filter.lead = static_cast<unsigned char>(foldedLine[0]);
    return filter;
}

StartFilter StartFilter::Inside(std::string_view foldedLine)
{
    StartFilter filter(Kind::Inside);
    for (std::size_t k = 0; k + 1 < foldedLine.size(); ++k) {
        unsigned slot = PairSlot(foldedLine[k], foldedLine[k + 1]);
        filter.pairs[slot / 64] |= 1ull << slot % 64;
    }
    return filter;
}

unsigned StartFilter::PairSlot(char first, char second)
{
    return (static_cast<unsigned char>(first) & 31u) << 5 | (static_cast<unsigned char>(second) & 31u);
}

bool StartFilter::Passes(char first, char second) const
{
    using BrainFormat::Fold;
    switch (kind) {
    case Kind::Any:
        return true;
    case Kind::Equal:
        return z_mayStartBlank(first) || static_cast<unsigned char>(Fold(first)) == lead;
    case Kind::Inside:
        if (z_mayStartBlank(first) || z_mayStartBlank(second))
            return true;
        unsigned slot = PairSlot(Fold(first), Fold(second));
        return (pairs[slot / 64] >> slot % 64 & 1) != 0;
    }
    return true;
}

bool StartFilter::Allows(char first, char second) const
{
    return Passes(first, second);
}

HeadIndex::HeadIndex(std::string_view marker, int bound)
    : marker(marker)
    , bound(bound < 1 ? 1 : bound)
{
}

void HeadIndex::Reset(std::string_view newText)
{
    text = newText;
    stretch = kFirstStretch;
    ended = false;
    std::vector<Entry>().swap(entries);
}

bool HeadIndex::Extend()
{
    const int size = Size();
    if (ended || size >= bound)
        return false;
    // A fresh walk from the last kept head's line end: it collects its first stretch of text
    // anew, little beside the stretch of heads it gives.
    const StartFilter any = StartFilter::Any();
    HeadSearch walk(text, marker, any, size == 0 ? 0 : entries.back().lineEnd);
    const int wanted = stretch < bound - size ? stretch : bound - size;
    // Room grows by doubling, as push_back's would, but never past the bound.
    const int room = size + wanted > 2 * size ? size + wanted : 2 * size;
    entries.reserve(room < bound ? room : bound);
    const int textSize = static_cast<int>(text.size());
    auto valueCharacter = [&](int p) { return p < textSize ? text[p] : '\0'; };
    for (Entry head {}; Size() < size + wanted;) {
        if (!walk.Next(head.at, head.lineEnd)) {
            ended = true;
            break;
        }
        head.first = valueCharacter(head.at + kValueOffset);
        head.second = valueCharacter(head.at + kValueOffset + 1);
        entries.push_back(head);
        // A head with no line feed after it is the walk's last.
        if (head.lineEnd < 0) {
            ended = true;
            break;
        }
    }
    if (stretch < kLongestStretch)
        stretch *= 4;
    return Size() > size;
}

HeadSearch::HeadSearch(std::string_view text, std::string_view marker, const StartFilter& filter, int from)
    : text(text)
    , marker(marker)
    , filter(filter)
    , scanned(from < 0 ? 0 : from)
    , resume(from < 0 ? 0 : from)
{
}

HeadSearch::HeadSearch(HeadIndex& index, const StartFilter& filter)
    : text(index.text)
    , marker(index.marker)
    , filter(filter)
    , index(&index)
    , keptNext(index.entries.data())
    , keptEnd(index.entries.data() + index.Size())
{
}

bool HeadSearch::KeepMore()
{
    if (index->Extend()) {
        keptNext = index->entries.data() + kept;
        keptEnd = index->entries.data() + index->Size();
        return true;
    }
    // Past the bound, the walk goes on in the text from the last kept head's line end.
    resume = scanned = index->ended ? -1 : index->entries.back().lineEnd;
    index = nullptr;
    return false;
}

// The occurrences of the next stretch into found; false when the text is scanned.
bool HeadSearch::CollectStretch()
{
    const int size = static_cast<int>(text.size());
    // A long value: nothing inside it is a head.
    if (resume > scanned)
        scanned = resume;
    if (scanned >= size || marker.empty())
        return false;
    if (marker.size() != kMarkerLength) {
        std::string_view::size_type at = text.find(marker, scanned);
        count = 0;
        if (at != std::string_view::npos)
            found[count++] = static_cast<int>(at);
        scanned = at == std::string_view::npos ? size : static_cast<int>(at) + 1;
    } else {
        const int end = size - scanned > stretch ? scanned + stretch : size;
        count = Collect(text.data(), size, { marker[0], marker[1], marker[2] }, scanned, end, found);
        scanned = end;
        if (stretch < kLongestStretch)
            stretch *= 4;
    }
    next = 0;
    return true;
}

bool HeadSearch::Next(int& at, int& lineEnd)
{
    constexpr int kPrefetchAhead = 8;
    while (index) {
        for (; keptNext != keptEnd; ++keptNext) {
            // The caller reads the stimulus of a head let by: in a large text, its line is
            // seldom in the cache unless asked for a few heads ahead.
            if (keptEnd - keptNext > kPrefetchAhead)
                __builtin_prefetch(text.data() + keptNext[kPrefetchAhead].at);
            if (filter.Passes(keptNext->first, keptNext->second)) {
                at = keptNext->at;
                lineEnd = keptNext->lineEnd;
                ++keptNext;
                return true;
            }
        }
        kept = static_cast<int>(keptNext - index->entries.data());
        if (!KeepMore())
            break;
    }
    const int size = static_cast<int>(text.size());
    auto valueCharacter = [&](int p) { return p < size ? text[p] : '\0'; };
    while (resume >= 0) {
        if (next == count) {
            if (!CollectStretch())
                return false;
            continue;
        }
        const int head = found[next++];
        if (head < resume)
            continue;
        const int valueStart = head + kValueOffset;
        if (!filter.Passes(valueCharacter(valueStart), valueCharacter(valueStart + 1))) {
            if (next < count && found[next] - 1 >= valueStart && text[found[next] - 1] == '\n') {
                resume = found[next];
                continue;
            }
            resume = LineFeedFrom(text, valueStart);
            continue;
        }
        at = head;
        lineEnd = LineFeedFrom(text, valueStart);
        resume = lineEnd;
        return true;
    }
    return false;
}

int Find(std::string_view text, std::string_view marker, int from)
{
    return MarkerSearch(text, marker).Next(from);
}

int FindLineFeed(std::string_view text, int from)
{
    return LineFeedFrom(text, from);
}

} // namespace BrainScan
