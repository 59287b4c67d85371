#include "interpreter/VurlPlatform.h"

#include "interpreter/FirstDraw.h"

#include <cstdlib>

namespace {

// The C library's generator, with the first draw after each seed taken from its closed
// form: seeding is then only remembered, and the C library is seeded (and advanced past the
// first draw) when a second draw after the same seed is asked for. Kept per thread, as each
// window's thread draws for its own interpreter.
struct DrawState {
    unsigned seed = 1; // the C library's generator starts as if seeded with 1
    int drawn = 0;     // draws since the seed
    bool libraryFollows = false;
};

thread_local DrawState drawState;

// The first draws after the last two seeds. A reply reseeds twice, from the clock and then
// from a number made from the clock, and both seeds stay the same for every reply within the
// same second.
struct FirstDraws {
    unsigned seed[2] = {};
    int value[2] = {};
    bool known[2] = {};
    int next = 0; // the entry the next new seed replaces
};

thread_local FirstDraws firstDraws;

int FirstDrawOf(unsigned seed)
{
    FirstDraws& kept = firstDraws;
    for (int i = 0; i < 2; ++i)
        if (kept.known[i] && kept.seed[i] == seed)
            return kept.value[i];
    const int value = FirstDrawAfter(seed);
    kept.seed[kept.next] = seed;
    kept.value[kept.next] = value;
    kept.known[kept.next] = true;
    kept.next ^= 1;
    return value;
}

} // namespace

std::time_t StandardPlatform::time(std::time_t* out)
{
    return std::time(out);
}

void StandardPlatform::srand(unsigned seed)
{
    if (!kFirstDrawInClosedForm) {
        std::srand(seed);
        return;
    }
    drawState = DrawState { seed, 0, false };
}

int StandardPlatform::rand()
{
    if (!kFirstDrawInClosedForm)
        return std::rand();
    if (drawState.drawn == 0 && !drawState.libraryFollows) {
        drawState.drawn = 1;
        return FirstDrawOf(drawState.seed);
    }
    if (!drawState.libraryFollows) {
        std::srand(drawState.seed);
        for (int i = 0; i < drawState.drawn; ++i)
            std::rand();
        drawState.libraryFollows = true;
    }
    return std::rand();
}

int StandardPlatform::system(const char* command)
{
    return std::system(command);
}

VurlPlatform& VurlPlatform::Standard()
{
    static StandardPlatform standard;
    return standard;
}
