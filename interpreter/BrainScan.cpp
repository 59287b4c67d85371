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

// The three characters of the marker sought.
struct Marker {
    char first;
    char middle;
    char last;
};

int FindPlain(const char* data, int size, Marker m, int from)
{
    for (int p = from; p + 3 <= size; ++p) {
        if (data[p] == m.first && data[p + 1] == m.middle && data[p + 2] == m.last)
            return p;
    }
    return -1;
}

#if VURL_SCAN_X86

// The vector scans test each position's first and last characters only: most markers end
// in '>', which ordinary text seldom holds, so nearly every position that passes is a
// marker, and its middle character settles which one. Loads stop three characters short of
// the end of the text, whose last positions the plain loop takes.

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

// Positions p to p + 15 whose first and last characters match, as a byte mask.
inline __m128i Hits16(const char* data, int p, __m128i first, __m128i last)
{
    __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
    __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + 2));
    return _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last));
}

// SSE2 is part of every x86-64 processor: 64 positions a round, then 16.
int FindSse2(const char* data, int size, Marker m, int from)
{
    const __m128i first = _mm_set1_epi8(m.first);
    const __m128i last = _mm_set1_epi8(m.last);
    int p = from;
    for (; p + 64 + 2 <= size; p += 64) {
        __m128i h0 = Hits16(data, p, first, last), h1 = Hits16(data, p + 16, first, last);
        __m128i h2 = Hits16(data, p + 32, first, last), h3 = Hits16(data, p + 48, first, last);
        __m128i any = _mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        std::uint64_t candidates = static_cast<std::uint64_t>(_mm_movemask_epi8(h0))
            | static_cast<std::uint64_t>(_mm_movemask_epi8(h1)) << 16
            | static_cast<std::uint64_t>(_mm_movemask_epi8(h2)) << 32
            | static_cast<std::uint64_t>(_mm_movemask_epi8(h3)) << 48;
        int at = FirstOfCandidates(data, candidates, p, m.middle);
        if (at >= 0)
            return at;
    }
    for (; p + 16 + 2 <= size; p += 16) {
        int at = FirstOfCandidates(data, _mm_movemask_epi8(Hits16(data, p, first, last)), p, m.middle);
        if (at >= 0)
            return at;
    }
    return FindPlain(data, size, m, p);
}

#ifndef VURL_SCAN_NO_AVX2

__attribute__((target("avx2"))) inline __m256i Hits32(const char* data, int p, __m256i first, __m256i last)
{
    __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p));
    __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + 2));
    return _mm256_and_si256(_mm256_cmpeq_epi8(head, first), _mm256_cmpeq_epi8(tail, last));
}

// The same with AVX2, where the processor has it: twice the positions per instruction.
__attribute__((target("avx2"))) int FindAvx2(const char* data, int size, Marker m, int from)
{
    const __m256i first = _mm256_set1_epi8(m.first);
    const __m256i last = _mm256_set1_epi8(m.last);
    int p = from;
    for (; p + 64 + 2 <= size; p += 64) {
        __m256i h0 = Hits32(data, p, first, last), h1 = Hits32(data, p + 32, first, last);
        __m256i any = _mm256_or_si256(h0, h1);
        if (_mm256_testz_si256(any, any))
            continue;
        std::uint64_t candidates = static_cast<std::uint32_t>(_mm256_movemask_epi8(h0))
            | static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(h1))) << 32;
        int at = FirstOfCandidates(data, candidates, p, m.middle);
        if (at >= 0)
            return at;
    }
    return FindSse2(data, size, m, p);
}

#endif

using Finder = int (*)(const char*, int, Marker, int);

Finder ChooseFinder()
{
#ifdef VURL_SCAN_NO_AVX2
    return FindSse2;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? FindAvx2 : FindSse2;
#endif
}

int FindMarker(const char* data, int size, Marker m, int from)
{
    static const Finder finder = ChooseFinder();
    return finder(data, size, m, from);
}

#else

int FindMarker(const char* data, int size, Marker m, int from)
{
    return FindPlain(data, size, m, from);
}

#endif

} // namespace

namespace BrainScan {

int Find(std::string_view text, std::string_view marker, int from)
{
    int size = static_cast<int>(text.size());
    if (from < 0 || from >= size || marker.empty())
        return -1;
    if (marker.size() != 3) {
        std::string_view::size_type at = text.find(marker, from);
        return at == std::string_view::npos ? -1 : static_cast<int>(at);
    }
    return FindMarker(text.data(), size, { marker[0], marker[1], marker[2] }, from);
}

int FindLineFeed(std::string_view text, int from)
{
    int size = static_cast<int>(text.size());
    if (from < 0 || from >= size)
        return -1;
    const void* at = std::memchr(text.data() + from, '\n', size - from);
    return at ? static_cast<int>(static_cast<const char*>(at) - text.data()) : -1;
}

} // namespace BrainScan
