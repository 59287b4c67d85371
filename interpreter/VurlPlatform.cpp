#include "VurlPlatform.h"

#include <cstdlib>

namespace {

// Wrappers, because the standard library's functions are not guaranteed to be addressable.
std::time_t StandardTime(std::time_t* out)
{
    return std::time(out);
}

void StandardSrand(unsigned seed)
{
    std::srand(seed);
}

int StandardRand()
{
    return std::rand();
}

int StandardSystem(const char* command)
{
    return std::system(command);
}

} // namespace

const VurlPlatform& VurlPlatform::Standard()
{
    static const VurlPlatform standard { StandardTime, StandardSrand, StandardRand, StandardSystem };
    return standard;
}
