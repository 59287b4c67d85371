#include "library/ZBlooper.h"

#include "library/ZString.h"

#include <cstring>

namespace {

// At least the customary 256 bytes, so a long title is kept whole rather than cut.
char* FramingCopy(const char* s)
{
    std::size_t size = std::strlen(s) + 1;
    char* copy = new char[size < 256 ? 256 : size];
    std::memcpy(copy, s, size);
    return copy;
}

} // namespace

ZBlooper::ZBlooper(const char* title, const char* header)
    : title(FramingCopy(title))
    , header(FramingCopy(header))
{
}

ZBlooper::~ZBlooper()
{
    z_del(title);
    z_del(header);
}
