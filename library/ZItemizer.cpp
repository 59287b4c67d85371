#include "ZItemizer.h"

#include "ZString.h"

#include <cstring>

namespace {

char* ExactCopy(const char* s)
{
    std::size_t size = std::strlen(s) + 1;
    char* copy = new char[size];
    std::memcpy(copy, s, size);
    return copy;
}

} // namespace

ZItemizer::ZItemizer(const char* text, const char* delims)
    : pos(0)
    , len(static_cast<int>(std::strlen(text)))
    , text(ExactCopy(text))
    , delims(ExactCopy(delims))
{
}

ZItemizer::~ZItemizer()
{
    z_del(text);
    z_del(delims);
}

// Callers keep p below len, so text[p] is the character z_char would give.
bool ZItemizer::IsDelim(int p) const
{
    return z_inSet(text[p], delims);
}

int ZItemizer::ItemEnd(int start) const
{
    int end = start;
    while (end < len && !IsDelim(end))
        ++end;
    return end;
}

void ZItemizer::SkipDelims()
{
    while (pos < len && IsDelim(pos))
        ++pos;
}

bool ZItemizer::More()
{
    SkipDelims();
    return pos < len;
}

char* ZItemizer::Next()
{
    SkipDelims();
    if (pos >= len)
        return nullptr;
    int start = pos;
    int end = ItemEnd(start);
    pos = end + 1;
    return z_sub(text, start, end);
}

char* ZItemizer::Peek()
{
    SkipDelims();
    if (pos >= len)
        return nullptr;
    return z_sub(text, pos, ItemEnd(pos));
}

void ZItemizer::NextD()
{
    SkipDelims();
    if (pos < len)
        pos = ItemEnd(pos);
}
