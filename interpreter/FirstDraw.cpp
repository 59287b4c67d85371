#include "interpreter/FirstDraw.h"

#include <array>
#include <cstdint>

namespace {

// glibc's default generator (TYPE_3): 31 words, the second tap 3 words on, and ten rounds
// per word run by the seeding before the first draw.
constexpr int kWords = 31;
constexpr int kTap = 3;
constexpr int kSeedingRounds = 10 * kWords;

// The first draw's word as a combination of the seeded words: the generator run once over
// unit vectors instead of numbers, in the order glibc's random_r steps its two pointers.
constexpr std::array<std::uint32_t, kWords> FirstDrawWeights()
{
    std::uint32_t word[kWords][kWords] = {};
    for (int i = 0; i < kWords; ++i)
        word[i][i] = 1;
    int front = kTap, rear = 0, drawn = 0;
    for (int round = 0; round <= kSeedingRounds; ++round) {
        for (int j = 0; j < kWords; ++j)
            word[front][j] += word[rear][j];
        drawn = front;
        if (++front >= kWords) {
            front = 0;
            ++rear;
        } else if (++rear >= kWords) {
            rear = 0;
        }
    }
    std::array<std::uint32_t, kWords> weights {};
    for (int j = 0; j < kWords; ++j)
        weights[j] = word[drawn][j];
    return weights;
}

constexpr std::array<std::uint32_t, kWords> kWeights = FirstDrawWeights();

// The seeding's multiplier and modulus: each word after the first is 16807 times the one
// before, modulo 2^31 - 1.
constexpr std::uint64_t kMultiplier = 16807;
constexpr std::uint64_t kModulus = 2147483647;

// 16807^i modulo 2^31 - 1, so that word i is kPowers[i] times the first word, each word
// computed on its own instead of one after another.
constexpr std::array<std::uint64_t, kWords> Powers()
{
    std::array<std::uint64_t, kWords> powers {};
    powers[0] = 1;
    for (int i = 1; i < kWords; ++i)
        powers[i] = powers[i - 1] * kMultiplier % kModulus;
    return powers;
}

constexpr std::array<std::uint64_t, kWords> kPowers = Powers();

// x modulo 2^31 - 1 for a product of two numbers below it: 2^31 is 1 modulo 2^31 - 1.
constexpr std::uint64_t Reduced(std::uint64_t x)
{
    const std::uint64_t folded = (x & kModulus) + (x >> 31);
    return folded >= kModulus ? folded - kModulus : folded;
}

} // namespace

int FirstDrawAfter(unsigned seed)
{
    // glibc's srandom_r takes the seed as a signed 32-bit word (0 as 1) and steps it by
    // Schrage's method, which gives 16807 times the word modulo 2^31 - 1 in [0, 2^31 - 1),
    // for a negative first word too; the first word itself stays as it is.
    if (seed == 0)
        seed = 1;
    // The first word modulo 2^31 - 1: every later word is a multiple of it.
    const std::int64_t first = static_cast<std::int32_t>(seed);
    const std::int64_t modulus = kModulus;
    const std::uint64_t start = static_cast<std::uint64_t>((first % modulus + modulus) % modulus);
    std::uint32_t sum = kWeights[0] * static_cast<std::uint32_t>(seed);
    // Unrolled, the powers become constants in the code: a sixth less time.
#pragma GCC unroll 32
    for (int i = 1; i < kWords; ++i)
        sum += kWeights[i] * static_cast<std::uint32_t>(Reduced(kPowers[i] * start));
    // rand() drops the word's lowest bit.
    return static_cast<int>(sum >> 1);
}
