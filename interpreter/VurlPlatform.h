#pragma once

#include <ctime>

// The four platform calls the interpreter makes: the clock and the random generator for
// the response draw, and the shell for "<sys>". Tests hand the interpreter their own to
// control them; a platform is used by reference and outlives the interpreters given it.
class VurlPlatform {
public:
    VurlPlatform(const VurlPlatform&) = delete;
    VurlPlatform& operator=(const VurlPlatform&) = delete;

    virtual std::time_t time(std::time_t* out) = 0;
    virtual void srand(unsigned seed) = 0;
    virtual int rand() = 0;
    virtual int system(const char* command) = 0;

    // The C library's own calls (StandardPlatform), shared by every thread.
    static VurlPlatform& Standard();

protected:
    VurlPlatform() = default;
    // Never deleted through this interface; trivial, so that a static platform is not torn
    // down at exit under a thread still answering.
    ~VurlPlatform() = default;
};

// The C library's functions; the first draw after a seed computed as glibc's generator
// gives it (FirstDraw.h), and the seed kept per thread, so one object serves every thread.
// A platform that differs in one call derives from this one.
class StandardPlatform : public VurlPlatform {
public:
    std::time_t time(std::time_t* out) override;
    void srand(unsigned seed) override;
    int rand() override;
    int system(const char* command) override;
};
