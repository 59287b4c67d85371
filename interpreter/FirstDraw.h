#pragma once

// The one speed trick of the response draw. Every answer seeds the C library's generator
// and draws once, twice over; in glibc, seeding runs 310 rounds of the generator before the
// first draw, which made the reseed most of an answer's cost. glibc's generator is additive
// (each word is the sum of two earlier ones, modulo 2^32), so its first value after a seed is
// a fixed combination of the 31 words the seeding computes, and those need no rounds: each
// is a fixed power of 16807 times the first, modulo 2^31 - 1, computed on its own.
//
// FirstDrawAfter(seed) must equal what `srand(seed); rand()` gives on glibc, for every seed;
// tests/interpreter/FirstDrawTest.cpp checks that against the C library itself. Where the C
// library is not glibc, kFirstDrawInClosedForm is false and the platform calls it instead.

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
inline constexpr bool kFirstDrawInClosedForm = true;
#else
inline constexpr bool kFirstDrawInClosedForm = false;
#endif

// glibc's `rand()` right after `srand(seed)`.
int FirstDrawAfter(unsigned seed);
