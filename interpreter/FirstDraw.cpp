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

} // namespace

int FirstDrawAfter(unsigned seed)
{
    // The seeding exactly as glibc's srandom_r computes it, signed arithmetic included, so
    // that seeds from 2^31 up (negative as a 32-bit word) give its values too.
    if (seed == 0)
        seed = 1;
    std::int32_t word = static_cast<std::int32_t>(seed);
    std::uint32_t sum = kWeights[0] * static_cast<std::uint32_t>(word);
    for (int i = 1; i < kWords; ++i) {
        long hi = word / 127773;
        long lo = word % 127773;
        word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (word < 0)
            word += 2147483647;
        sum += kWeights[i] * static_cast<std::uint32_t>(word);
    }
    // rand() drops the word's lowest bit.
    return static_cast<int>(sum >> 1);
}
