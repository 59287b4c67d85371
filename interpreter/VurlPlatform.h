#pragma once

#include <ctime>

// The four platform calls the interpreter makes: the clock and the random generator for
// the response draw, and the shell for "<sys>". Tests swap in their own to control them.
struct VurlPlatform {
    std::time_t (*time)(std::time_t* out);
    void (*srand)(unsigned seed);
    int (*rand)();
    int (*system)(const char* command);

    // The C library's own functions; the first draw after a seed computed as glibc's
    // generator gives it (FirstDraw.h), and the seed kept per thread.
    static const VurlPlatform& Standard();
};
