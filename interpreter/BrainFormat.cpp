/*
 * Finds headers, else blocks and responses through BrainScan's searches and gives them as
 * positions, or as views into the caller's text. A block's responses are walked with Open, then
 * Next until -1; Count and At reopen the block, so they lose a walk under way. A user line is
 * copied and folded once, so comparing folds only the stimulus.
 */
#include "interpreter/BrainFormat.h"

#include "library/ZString.h"

namespace {

using BrainScan::kValueOffset;

} // namespace

namespace BrainFormat {

std::string_view Trimmed(std::string_view s)
{
    int first = 0;
    int end = static_cast<int>(s.size());
    z_trimRange(s.data(), first, end);
    return s.substr(first, end - first);
}

Header ReadHeader(std::string_view brain, std::string_view marker)
{
    const int at = BrainScan::Find(brain, marker, 0);
    if (at < 0)
        return { -1, {} };
    int lineEnd = BrainScan::FindLineFeed(brain, at);
    if (lineEnd < 0)
        lineEnd = static_cast<int>(brain.size());
    // The line feed or the text's end may come before the value; the length below would then be
    // negative, which substr takes as huge.
    if (lineEnd < at + kValueOffset)
        return { at, {} };
    return { at, brain.substr(at + kValueOffset, lineEnd - at - kValueOffset) };
}

Heads::Heads(std::string_view brain, std::string_view marker)
    : mayAnswer(BrainScan::StartFilter::Any())
    , search(brain, marker, mayAnswer)
{
}

// The search is given the member, not the parameter that hides it, so mayAnswer must stay declared
// before search.
Heads::Heads(std::string_view brain, std::string_view marker, const BrainScan::StartFilter& mayAnswer)
    : mayAnswer(mayAnswer)
    , search(brain, marker, this->mayAnswer)
{
}

Heads::Heads(BrainScan::HeadIndex& kept, const BrainScan::StartFilter& mayAnswer)
    : mayAnswer(mayAnswer)
    , search(kept, this->mayAnswer)
{
}

int ElseBlock(std::string_view brain, bool question)
{
    return BrainScan::Find(brain, question ? BrainScan::kElseQuestion : BrainScan::kElse, 0);
}

Responses::Responses(std::string_view brain)
    : ends(brain, BrainScan::kEnd)
    , responses(brain, BrainScan::kResponse)
{
}

void Responses::Open(int blockStart)
{
    end = ends.Next(blockStart);
    from = blockStart;
}

int Responses::Next()
{
    if (end < 0 || from < 0)
        return -1;
    int at = responses.Next(from);
    // A response past the end marker belongs to a later block; with from at -1, further calls give
    // -1 without searching.
    if (at < 0 || at >= end) {
        from = -1;
        return -1;
    }
    from = at + BrainScan::kMarkerLength;
    return at;
}

int Responses::Count(int blockStart)
{
    Open(blockStart);
    int count = 0;
    while (Next() >= 0)
        ++count;
    return count;
}

int Responses::At(int blockStart, int index)
{
    Open(blockStart);
    int at = Next();
    for (int k = 0; k < index; ++k)
        at = Next();
    return at;
}

std::string_view ResponseText(std::string_view brain, int at)
{
    const int size = static_cast<int>(brain.size());
    int lineEnd = BrainScan::FindLineFeed(brain, at + kValueOffset);
    if (lineEnd < 0)
        lineEnd = size;
    // With no line feed left, the value's start can lie past the text's end, where substr would
    // throw.
    const int first = at + kValueOffset < lineEnd ? at + kValueOffset : lineEnd;
    return brain.substr(first, lineEnd - first);
}

namespace {

std::string_view FoldInto(std::string& room, std::string_view s)
{
    room.assign(s);
    for (char& c : room)
        c = Fold(c);
    return room;
}

} // namespace

// ownRoom must stay declared before folded, whose initializer already fills it.
Line::Line(std::string_view typed)
    : Line(typed, ownRoom)
{
}

Line::Line(std::string_view typed, std::string& room)
    : folded(FoldInto(room, typed))
    , question(!typed.empty() && typed.back() == '?')
{
}

bool Line::Contains(std::string_view stimulus) const
{
    if (stimulus.empty() || stimulus.size() > folded.size())
        return false;
    const std::size_t lastStart = folded.size() - stimulus.size();
    // In "banana", "nat" has lastStart 3: it fails at 2, and the next 'n', at 4, ends the loop, as
    // npos would.
    for (std::size_t at = folded.find(Fold(stimulus[0])); at <= lastStart; at = folded.find(Fold(stimulus[0]), at + 1)) {
        std::size_t k = 1;
        while (k < stimulus.size() && Fold(stimulus[k]) == folded[at + k])
            ++k;
        if (k == stimulus.size())
            return true;
    }
    return false;
}

} // namespace BrainFormat
