#include "library/ZItemizer.h"

#include "library/ZString.h"

#include <cstring>

namespace {

char* ExactCopy(const char* s)
{
    std::size_t size = std::strlen(s) + 1;
    char* copy = new char[size];
    std::memcpy(copy, s, size);
    return copy;
}

// The item text[start, end) as a new heap string of end - start + 1 bytes, as z_sub cuts it,
// but without measuring the rest of the text again: that made a long text's items cost
// its length each.
char* Cut(const char* text, int start, int end)
{
    char* item = new char[end - start + 1];
    std::memcpy(item, text + start, end - start);
    item[end - start] = '\0';
    return item;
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
    return Cut(text, start, end);
}

char* ZItemizer::Peek()
{
    SkipDelims();
    if (pos >= len)
        return nullptr;
    return Cut(text, pos, ItemEnd(pos));
}

void ZItemizer::NextD()
{
    SkipDelims();
    if (pos < len)
        pos = ItemEnd(pos);
}
