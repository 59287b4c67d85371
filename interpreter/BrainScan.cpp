#include "BrainScan.h"

#include <cstdint>
#include <cstring>

// VURL_SCAN_PLAIN and VURL_SCAN_NO_AVX2 leave out the faster scans, so that tests can check
// the others on a processor that would not choose them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VURL_SCAN_PLAIN)
#define VURL_SCAN_X86 1
#include <immintrin.h>
#endif

namespace {

using BrainScan::Marker;

bool IsAt(const char* data, int p, Marker m)
{
    return data[p] == m.first && data[p + 1] == m.middle && data[p + 2] == m.last;
}

int FindPlain(const char* data, int size, Marker m, int from)
{
    for (int p = from; p + 3 <= size; ++p) {
        if (IsAt(data, p, m))
            return p;
    }
    return -1;
}

// Writes the markers that start in [from, to) to out, in order; gives how many.
int CollectPlain(const char* data, int size, Marker m, int from, int to, int* out)
{
    int count = 0;
    for (int p = from; p < to && p + 3 <= size; ++p) {
        if (IsAt(data, p, m))
            out[count++] = p;
    }
    return count;
}

#if VURL_SCAN_X86

// The vector scans test each position's first and last characters: most markers end in '>',
// which ordinary text seldom holds, so nearly every position that passes is a marker, and
// its middle character settles which one. A round takes 64 positions; its loads reach two
// characters past them, so the text's last positions are taken by one more round that
// overlaps the one before, and only a text shorter than a round is left to the plain loops.

// The first marker among the positions of a round whose first and last characters matched.
int FirstOfCandidates(const char* data, std::uint64_t candidates, int base, char middle)
{
    for (; candidates != 0; candidates &= candidates - 1) {
        int at = base + __builtin_ctzll(candidates);
        if (data[at + 1] == middle)
            return at;
    }
    return -1;
}

// Appends the markers among a round's candidates to out; gives the new count. A candidate is
// written at once and counted only when its middle character is the marker's.
__attribute__((always_inline)) inline int AppendCandidates(
    const char* data, std::uint64_t candidates, int base, char middle, int* out, int count)
{
    for (; candidates != 0; candidates &= candidates - 1) {
        int at = base + __builtin_ctzll(candidates);
        out[count] = at;
        count += data[at + 1] == middle;
    }
    return count;
}

// Positions p to p + 15 whose first and last characters match, as a byte mask.
__attribute__((always_inline)) inline __m128i Hits16(const char* data, int p, __m128i first, __m128i last)
{
    __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
    __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + 2));
    return _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last));
}

__attribute__((always_inline)) inline std::uint64_t Candidates64Sse2(const char* data, int p, __m128i first, __m128i last)
{
    return static_cast<std::uint64_t>(_mm_movemask_epi8(Hits16(data, p, first, last)))
        | static_cast<std::uint64_t>(_mm_movemask_epi8(Hits16(data, p + 16, first, last))) << 16
        | static_cast<std::uint64_t>(_mm_movemask_epi8(Hits16(data, p + 32, first, last))) << 32
        | static_cast<std::uint64_t>(_mm_movemask_epi8(Hits16(data, p + 48, first, last))) << 48;
}

// The text's last positions, up to end (at most size - 2, as a marker takes three
// characters), are taken in one last round that ends there and overlaps the rounds before:
// it starts here, and its positions before p, taken already, are masked off. Gives -1 when
// the text is too short for a round.
int LastRoundStart(int end)
{
    return end >= 64 ? end - 64 : -1;
}

std::uint64_t FromPosition(int p, int roundStart)
{
    return ~std::uint64_t { 0 } << (p - roundStart);
}

// SSE2 is part of every x86-64 processor.
int FindSse2(const char* data, int size, Marker m, int from)
{
    const __m128i first = _mm_set1_epi8(m.first);
    const __m128i last = _mm_set1_epi8(m.last);
    int p = from;
    for (; p + 64 + 2 <= size; p += 64) {
        std::uint64_t candidates = Candidates64Sse2(data, p, first, last);
        if (candidates == 0)
            continue;
        int at = FirstOfCandidates(data, candidates, p, m.middle);
        if (at >= 0)
            return at;
    }
    int q = LastRoundStart(size - 2);
    if (q < 0 || p >= size - 2)
        return FindPlain(data, size, m, p);
    return FirstOfCandidates(data, Candidates64Sse2(data, q, first, last) & FromPosition(p, q), q, m.middle);
}

int CollectSse2(const char* data, int size, Marker m, int from, int to, int* out)
{
    const __m128i first = _mm_set1_epi8(m.first);
    const __m128i last = _mm_set1_epi8(m.last);
    int count = 0;
    int p = from;
    for (; p + 64 <= to && p + 64 + 2 <= size; p += 64)
        count = AppendCandidates(data, Candidates64Sse2(data, p, first, last), p, m.middle, out, count);
    int end = to < size - 2 ? to : size - 2;
    int q = LastRoundStart(end);
    if (q < 0 || p >= end)
        return count + CollectPlain(data, size, m, p, to, out + count);
    return AppendCandidates(
        data, Candidates64Sse2(data, q, first, last) & FromPosition(p, q), q, m.middle, out, count);
}

#ifndef VURL_SCAN_NO_AVX2

// The same with AVX2, where the processor has it: twice the positions per instruction. Each
// scan clears the upper halves of the AVX registers before it returns: SSE instructions run
// while they are in use cost over a hundred nanoseconds each on some processors, and the
// compiler does not always clear them by itself.
__attribute__((target("avx2"), always_inline)) inline __m256i Hits32(const char* data, int p, __m256i first, __m256i last)
{
    __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p));
    __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + 2));
    return _mm256_and_si256(_mm256_cmpeq_epi8(head, first), _mm256_cmpeq_epi8(tail, last));
}

__attribute__((target("avx2"), always_inline)) inline std::uint64_t Mask64(__m256i low, __m256i high)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low))
        | static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

__attribute__((target("avx2"), always_inline)) inline std::uint64_t Candidates64Avx2(
    const char* data, int p, __m256i first, __m256i last)
{
    return Mask64(Hits32(data, p, first, last), Hits32(data, p + 32, first, last));
}

// Two rounds at a time, passed over at one test when neither holds a candidate: a branch
// there costs less than handling every round's empty mask.
__attribute__((target("avx2"))) int FindAvx2(const char* data, int size, Marker m, int from)
{
    const __m256i first = _mm256_set1_epi8(m.first);
    const __m256i last = _mm256_set1_epi8(m.last);
    int p = from;
    int at = -1;
    for (; at < 0 && p + 128 + 2 <= size; p += 128) {
        __m256i h0 = Hits32(data, p, first, last), h1 = Hits32(data, p + 32, first, last);
        __m256i h2 = Hits32(data, p + 64, first, last), h3 = Hits32(data, p + 96, first, last);
        __m256i any = _mm256_or_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h2, h3));
        if (_mm256_testz_si256(any, any))
            continue;
        at = FirstOfCandidates(data, Mask64(h0, h1), p, m.middle);
        if (at < 0)
            at = FirstOfCandidates(data, Mask64(h2, h3), p + 64, m.middle);
    }
    for (; at < 0 && p + 64 + 2 <= size; p += 64)
        at = FirstOfCandidates(data, Candidates64Avx2(data, p, first, last), p, m.middle);
    if (at < 0 && p < size - 2) {
        int q = LastRoundStart(size - 2);
        at = q < 0 ? FindPlain(data, size, m, p)
                   : FirstOfCandidates(
                       data, Candidates64Avx2(data, q, first, last) & FromPosition(p, q), q, m.middle);
    }
    _mm256_zeroupper();
    return at;
}

__attribute__((target("avx2"))) int CollectAvx2(const char* data, int size, Marker m, int from, int to, int* out)
{
    const __m256i first = _mm256_set1_epi8(m.first);
    const __m256i last = _mm256_set1_epi8(m.last);
    int count = 0;
    int p = from;
    for (; p + 128 <= to && p + 128 + 2 <= size; p += 128) {
        __m256i h0 = Hits32(data, p, first, last), h1 = Hits32(data, p + 32, first, last);
        __m256i h2 = Hits32(data, p + 64, first, last), h3 = Hits32(data, p + 96, first, last);
        __m256i any = _mm256_or_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h2, h3));
        if (_mm256_testz_si256(any, any))
            continue;
        count = AppendCandidates(data, Mask64(h0, h1), p, m.middle, out, count);
        count = AppendCandidates(data, Mask64(h2, h3), p + 64, m.middle, out, count);
    }
    for (; p + 64 <= to && p + 64 + 2 <= size; p += 64)
        count = AppendCandidates(data, Candidates64Avx2(data, p, first, last), p, m.middle, out, count);
    int end = to < size - 2 ? to : size - 2;
    int q = LastRoundStart(end);
    if (q >= 0 && p < end) {
        count = AppendCandidates(
            data, Candidates64Avx2(data, q, first, last) & FromPosition(p, q), q, m.middle, out, count);
        p = end;
    }
    _mm256_zeroupper();
    return count + CollectPlain(data, size, m, p, to, out + count);
}

bool HasAvx2()
{
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

#else

bool HasAvx2()
{
    return false;
}

int FindAvx2(const char* data, int size, Marker m, int from)
{
    return FindSse2(data, size, m, from);
}

int CollectAvx2(const char* data, int size, Marker m, int from, int to, int* out)
{
    return CollectSse2(data, size, m, from, to, out);
}

#endif

int FindMarker(const char* data, int size, Marker m, int from)
{
    return HasAvx2() ? FindAvx2(data, size, m, from) : FindSse2(data, size, m, from);
}

int CollectMarkers(const char* data, int size, Marker m, int from, int to, int* out)
{
    return HasAvx2() ? CollectAvx2(data, size, m, from, to, out) : CollectSse2(data, size, m, from, to, out);
}

#else

int FindMarker(const char* data, int size, Marker m, int from)
{
    return FindPlain(data, size, m, from);
}

int CollectMarkers(const char* data, int size, Marker m, int from, int to, int* out)
{
    return CollectPlain(data, size, m, from, to, out);
}

#endif

int FindOther(std::string_view text, std::string_view marker, int from)
{
    std::string_view::size_type at = text.find(marker, from);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

namespace BrainScan {

int Find(std::string_view text, std::string_view marker, int from)
{
    int size = static_cast<int>(text.size());
    if (from < 0 || from >= size || marker.empty())
        return -1;
    if (marker.size() != 3)
        return FindOther(text, marker, from);
    return FindMarker(text.data(), size, { marker[0], marker[1], marker[2] }, from);
}

int Count(std::string_view text, std::string_view marker, int from, int to)
{
    int size = static_cast<int>(text.size());
    if (to > size)
        to = size;
    if (from < 0 || from >= to || marker.empty())
        return 0;
    int count = 0;
    if (marker.size() != 3) {
        for (int at = FindOther(text, marker, from); at >= 0 && at < to; at = FindOther(text, marker, at + 1))
            ++count;
        return count;
    }
    const Marker characters { marker[0], marker[1], marker[2] };
    constexpr int kStretch = 4096;
    int found[kStretch];
    for (int p = from; p < to; p += kStretch)
        count
            += CollectMarkers(text.data(), size, characters, p, to - p > kStretch ? p + kStretch : to, found);
    return count;
}

namespace detail {

int Collect(const char* data, int size, Marker marker, int from, int to, int* out)
{
    return CollectMarkers(data, size, marker, from, to, out);
}

int FindLineFeedFrom(const char* data, int size, int from)
{
    const void* at = std::memchr(data + from, '\n', size - from);
    return at ? static_cast<int>(static_cast<const char*>(at) - data) : -1;
}

} // namespace detail

} // namespace BrainScan
