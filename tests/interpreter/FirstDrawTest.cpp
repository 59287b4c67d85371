#include "interpreter/FirstDraw.h"
#include "interpreter/VurlPlatform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The seeds the sweep runs over: the edges of both readings of a 32-bit word, one day of
// clock seconds as the reseed takes them, and a spread over the whole range.
std::vector<unsigned> Seeds()
{
    std::vector<unsigned> seeds { 0u, 1u, 2u, 3u, 127772u, 127773u, 127774u, 16807u, 2147483645u, 2147483646u,
        2147483647u, 2147483648u, 2147483649u, 4294967294u, 4294967295u };
    for (int negative : { -1, -2, -127773, -2147483647 })
        seeds.push_back(static_cast<unsigned>(negative));
    const unsigned midnight = 1798243200u; // 2026-12-26 00:00:00 UTC
    for (unsigned second = 0; second < 86400u; ++second)
        seeds.push_back(midnight + second);
    for (std::uint32_t k = 0, spread = 0x9e3779b9u; k < 200000u; ++k)
        seeds.push_back(k * spread);
    return seeds;
}

// The first `draws` values after seeding, from the C library and from the platform.
std::vector<int> LibraryDraws(unsigned seed, int draws)
{
    std::vector<int> values;
    std::srand(seed);
    for (int k = 0; k < draws; ++k)
        values.push_back(std::rand());
    return values;
}

std::vector<int> PlatformDraws(unsigned seed, int draws)
{
    VurlPlatform& platform = VurlPlatform::Standard();
    std::vector<int> values;
    platform.srand(seed);
    for (int k = 0; k < draws; ++k)
        values.push_back(platform.rand());
    return values;
}

TEST(FirstDrawTest, EqualsTheCLibraryAfterEverySeed)
{
    if (!kFirstDrawInClosedForm)
        GTEST_SKIP() << "the C library is not glibc: the platform calls it instead";
    for (unsigned seed : Seeds()) {
        std::srand(seed);
        int expected = std::rand();
        ASSERT_EQ(FirstDrawAfter(seed), expected) << "seed " << seed;
    }
}

TEST(FirstDrawTest, StandardPlatformDrawsTheCLibrarySequence)
{
    // Several draws per seed, and seeds in a row with and without a draw between them: the
    // closed form serves the first, the C library the rest, and the values run on unbroken.
    const std::vector<unsigned> seeds = Seeds();
    for (std::size_t i = 0; i < seeds.size(); i += 97) {
        unsigned seed = seeds[i];
        int draws = static_cast<int>(i % 5); // 0 to 4, so a seed is sometimes never drawn from
        std::vector<int> expected = LibraryDraws(seed, draws);
        ASSERT_EQ(PlatformDraws(seed, draws), expected) << "seed " << seed << ", " << draws << " draws";
    }
}

TEST(FirstDrawTest, SeedsAgainDrawAsTheFirstTime)
{
    // The seeds a run of replies gives within a second and across the next: the clock's and
    // the one made from it in turn, then new ones, each drawn from once or twice.
    const unsigned now = 1798243200u, later = now + 1;
    const unsigned made = now * 37u + 1u, madeLater = later * 12u + 1u;
    const unsigned order[] = { now, made, now, made, now, made, later, madeLater, later, made, now, madeLater };
    int step = 0;
    for (unsigned seed : order) {
        const int draws = 1 + step++ % 2;
        std::vector<int> expected = LibraryDraws(seed, draws);
        ASSERT_EQ(PlatformDraws(seed, draws), expected) << "seed " << seed << ", step " << step;
    }
}

TEST(FirstDrawTest, UnseededStartsAsSeedOne)
{
    // A thread that draws before any seed gets what the C library gives unseeded.
    int got = 0;
    std::thread([&] { got = VurlPlatform::Standard().rand(); }).join();
    std::srand(1);
    EXPECT_EQ(got, std::rand());
}

} // namespace
