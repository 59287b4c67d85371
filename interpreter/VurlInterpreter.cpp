#include "VurlInterpreter.h"

#include "BrainScan.h"

#include "ZBlooper.h"
#include "ZItemizer.h"
#include "ZString.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Customary sizes; larger text always gets a buffer sized to fit.
constexpr std::size_t kBrainBufferSize = 16384;
constexpr std::size_t kValueBufferSize = 512;
constexpr std::size_t kResponseBufferSize = 512;

using BrainScan::kValueOffset;

char* NewBuffer(const char* s, std::size_t count, std::size_t minimumSize)
{
    char* buffer = new char[count + 1 < minimumSize ? minimumSize : count + 1];
    std::memcpy(buffer, s, count);
    buffer[count] = '\0';
    return buffer;
}

// The case folding of the "ABC...Z" to "abc...z" swap: the 26 ASCII capitals only.
char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWith(const char* s, std::string_view prefix)
{
    return std::strncmp(s, prefix.data(), prefix.size()) == 0;
}

// The stimulus of a head: after the marker and its separator, up to the line's end, trimmed.
std::string_view Stimulus(std::string_view brain, int valueStart, int lineEnd)
{
    int first = valueStart;
    int end = lineEnd;
    z_trimRange(brain.data(), first, end);
    return brain.substr(first, end - first);
}

// Fold applied to the eight characters at s at once, as one word.
std::uint64_t FoldEight(const char* s)
{
    constexpr std::uint64_t kEach = 0x0101010101010101u;
    std::uint64_t word;
    std::memcpy(&word, s, 8);
    // A byte's high bit, in these sums of its low seven bits, says whether it is at least 'A'
    // and whether it is past 'Z'; bytes from 128 up are no capitals.
    std::uint64_t low = word & 0x7f * kEach;
    std::uint64_t fromA = low + (0x80 - 'A') * kEach;
    std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kEach;
    std::uint64_t capital = (fromA ^ pastZ) & ~word & 0x80 * kEach;
    return word | capital >> 2;
}

// The user's line, case-folded once per call, and the set of its folded character pairs,
// which turns most partial stimuli away without searching the line.
class FoldedLine {
public:
    explicit FoldedLine(std::string_view line)
        : size(line.size())
    {
        if (size > sizeof shortText) {
            longText.resize(size);
            text = longText.data();
        }
        std::size_t k = 0;
        for (; k + 8 <= size; k += 8) {
            std::uint64_t folded = FoldEight(line.data() + k);
            std::memcpy(text + k, &folded, 8);
        }
        for (; k < size; ++k)
            text[k] = Fold(line[k]);
        for (k = 0; k + 1 < size; ++k) {
            unsigned slot = PairSlot(text[k], text[k + 1]);
            pairs[slot / 64] |= std::uint64_t { 1 } << slot % 64;
        }
    }

    FoldedLine(const FoldedLine&) = delete;
    FoldedLine& operator=(const FoldedLine&) = delete;

    // False when no stimulus whose first character is c can equal the line; a c that may
    // start a blank says nothing, as the stimulus is trimmed.
    bool MayStartWith(char c) const { return z_mayStartBlank(c) || (size > 0 && Fold(c) == text[0]); }

    // False when no stimulus that starts with first and second can occur in the line.
    bool MayHoldStart(char first, char second) const
    {
        return z_mayStartBlank(first) || z_mayStartBlank(second) || HasPair(Fold(first), Fold(second));
    }

    // The stimulus, folded, is the whole line. Equals and Contains stay out of line: each
    // head's visit inlines only the one-character test above, which turns most away.
    __attribute__((noinline)) bool Equals(std::string_view stimulus) const
    {
        if (stimulus.size() != size)
            return false;
        // Eight characters at a time, the last eight first: stimuli often share a long start
        // with the line ("what is ...") and differ at their ends.
        if (size >= 8 && FoldEight(stimulus.data() + size - 8) != Word(size - 8))
            return false;
        std::size_t k = 0;
        for (; k + 8 <= size; k += 8) {
            if (FoldEight(stimulus.data() + k) != Word(k))
                return false;
        }
        for (; k < size; ++k) {
            if (Fold(stimulus[k]) != text[k])
                return false;
        }
        return true;
    }

    // The stimulus, folded, occurs somewhere in the line. An empty stimulus occurs nowhere,
    // as z_pos finds no empty string.
    __attribute__((noinline)) bool Contains(std::string_view stimulus) const
    {
        if (stimulus.empty() || stimulus.size() > size)
            return false;
        // Every pair of a stimulus that occurs in the line is one of the line's pairs: its
        // first and its last pair turn most stimuli away.
        const std::size_t last = stimulus.size() - 1;
        if (last > 0
            && (!HasPair(Fold(stimulus[0]), Fold(stimulus[1]))
                || !HasPair(Fold(stimulus[last - 1]), Fold(stimulus[last]))))
            return false;
        // memchr to each place the stimulus's first character stands: a long line is passed
        // over quickly.
        const char lead = Fold(stimulus[0]);
        const std::size_t lastStart = size - stimulus.size();
        for (std::size_t from = 0; from <= lastStart;) {
            const void* hit = std::memchr(text + from, lead, lastStart + 1 - from);
            if (!hit)
                return false;
            std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
            std::size_t k = 1;
            while (k < stimulus.size() && Fold(stimulus[k]) == text[at + k])
                ++k;
            if (k == stimulus.size())
                return true;
            from = at + 1;
        }
        return false;
    }

private:
    // Pairs share a slot when their characters agree in the low five bits: few of a line's.
    static unsigned PairSlot(char first, char second)
    {
        return (static_cast<unsigned char>(first) & 31u) << 5 | (static_cast<unsigned char>(second) & 31u);
    }

    bool HasPair(char first, char second) const
    {
        unsigned slot = PairSlot(first, second);
        return (pairs[slot / 64] >> slot % 64 & 1) != 0;
    }

    std::uint64_t Word(std::size_t at) const
    {
        std::uint64_t word;
        std::memcpy(&word, text + at, 8);
        return word;
    }

    std::size_t size;
    // Lines up to the customary 256 characters are folded here, without an allocation.
    char shortText[256];
    std::string longText;
    char* text = shortText;
    std::uint64_t pairs[1024 / 64] = {};
};

// s>> stimulus                  the whole line, ASCII case aside, is the stimulus
// Tries every exact head in file order; gives the first matching block's start or -1. A
// head that ends the text holds no stimulus and ends the search.
int ExactBlock(std::string_view brain, const FoldedLine& line)
{
    return BrainScan::FirstHead(brain, BrainScan::kExact, [&](BrainScan::Head& head) {
        if (!line.MayStartWith(head.ValueCharacter(0)))
            return false;
        return head.LineEnd() >= 0 && line.Equals(Stimulus(brain, head.ValueStart(), head.LineEnd()));
    });
}

// p>> stimulus   (p?> for a question)   the stimulus occurs somewhere in the line
// Tries every partial head of the line's kind in file order, as ExactBlock does.
int PartialBlock(std::string_view brain, const FoldedLine& line, bool question)
{
    return BrainScan::FirstHead(
        brain, question ? BrainScan::kPartialQuestion : BrainScan::kPartial, [&](BrainScan::Head& head) {
            if (!line.MayHoldStart(head.ValueCharacter(0), head.ValueCharacter(1)))
                return false;
            return head.LineEnd() >= 0 && line.Contains(Stimulus(brain, head.ValueStart(), head.LineEnd()));
        });
}

// e>>   (e?> for a question)        the first else head of the line's kind answers
// Its block starts at the marker itself; -1 when the brain has none.
int ElseBlock(std::string_view brain, bool question)
{
    return BrainScan::Find(brain, question ? BrainScan::kElseQuestion : BrainScan::kElse, 0);
}

// r>> response ... <<<          a block's responses: every "r>>" before its first "<<<"
// Counts them, several on one line included, so that none lies past the end marker.
int CountResponses(std::string_view brain, int blockStart)
{
    int end = BrainScan::Find(brain, BrainScan::kEnd, blockStart);
    return end < 0 ? 0 : BrainScan::Count(brain, BrainScan::kResponse, blockStart, end);
}

// r>> response                  the text after the counted "r>>" numbered index (from 0, in
// file order) and its separator, up to the next line feed, untrimmed
char* CutResponse(std::string_view brain, int blockStart, int index)
{
    int at = BrainScan::Find(brain, BrainScan::kResponse, blockStart);
    for (int k = 0; k < index; ++k)
        at = BrainScan::Find(brain, BrainScan::kResponse, at + 3);
    int first = at + kValueOffset;
    int lineEnd = BrainScan::FindLineFeed(brain, first);
    // The loaded text always ends with a line feed after the block's "<<<", so lineEnd is
    // found; stay inside the text all the same.
    if (lineEnd < 0)
        lineEnd = static_cast<int>(brain.size());
    if (first > lineEnd)
        first = lineEnd;
    return NewBuffer(brain.data() + first, lineEnd - first, kResponseBufferSize);
}

// Reads "@@" and the character after it: the number of the user's word to echo, 0 for none.
int WordNumber(const char* response, int at)
{
    char c = z_char(response, at + 2);
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The user's word with that number, counted from 1; null when there is none.
char* ChosenWord(const char* input, int number)
{
    if (number == 0)
        return nullptr;
    ZItemizer words(input, " ");
    for (int count = 1; words.More(); ++count) {
        char* word = words.Next();
        if (count == number)
            return word;
        z_del(word);
    }
    return nullptr;
}

// Reads the "@@" items of a response: each becomes the chosen word (the first "@@" gives
// its number). Consumes response; returns it untouched when it holds no "@@".
char* SubstituteWords(const char* input, char* response)
{
    int at = z_pos(response, "@@", 0);
    if (at < 0)
        return response;
    char* word = ChosenWord(input, WordNumber(response, at));
    ZItemizer items(response, " ");
    z_del(response);
    std::string rebuilt;
    while (items.More()) {
        char* item = items.Next();
        rebuilt += ' ';
        if (StartsWith(item, "@@"))
            rebuilt += word ? word : "";
        else
            rebuilt += item;
        z_del(item);
    }
    z_del(word);
    return NewBuffer(rebuilt.data(), rebuilt.size(), kResponseBufferSize);
}

} // namespace

VurlInterpreter::VurlInterpreter(ZBlooper* blooper, const VurlPlatform& platform)
    : blooper(blooper)
    , brainText(NewBuffer("", 0, kBrainBufferSize))
    , name(NewBuffer("", 0, kValueBufferSize))
    , version(NewBuffer("", 0, kValueBufferSize))
    , brainLength(0)
    , platform(platform)
{
}

VurlInterpreter::~VurlInterpreter()
{
    delete blooper;
    z_del(brainText);
    z_del(name);
    z_del(version);
}

void VurlInterpreter::Load(const char* text)
{
    z_del(brainText);
    z_del(name);
    z_del(version);

    std::size_t length = std::strlen(text);
    // Room for the text, the appended line feed and the NUL.
    brainText = new char[length + 2 < kBrainBufferSize ? kBrainBufferSize : length + 2];
    std::memcpy(brainText, text, length);
    brainText[length] = '\n';
    brainText[length + 1] = '\0';
    brainLength = length + 1;

    name = ReadHeaderValue("n>>", "Name marker not found: n>>");
    version = ReadHeaderValue("v>>", "Version marker not found: v>>");
    if (!z_same(version, "5") && !z_same(version, "5.1"))
        Report("Brain scripting language version not supported: ", version);
}

// Reads a header line ("n>>" or "v>>"): the first marker, a separator, and the value up to
// the first line feed after the marker, untrimmed.
char* VurlInterpreter::ReadHeaderValue(const char* marker, const char* missingReport)
{
    int at = z_pos(brainText, marker, 0);
    if (at < 0) {
        Report(missingReport);
        return NewBuffer("", 0, kValueBufferSize);
    }
    int lineEnd = z_pos(brainText, '\n', at);
    char* value = z_sub(brainText, at + kValueOffset, lineEnd);
    // A marker that ends its line leaves nothing to cut out: the value is empty.
    return value ? value : z_empty();
}

char* VurlInterpreter::GetName()
{
    return NewBuffer(name, std::strlen(name), 1);
}

char* VurlInterpreter::GetVersion()
{
    return NewBuffer(version, std::strlen(version), 1);
}

char* VurlInterpreter::Respond(const char* input, bool& quit)
{
    std::string_view brain(brainText, brainLength);
    if (brain.size() <= 1) {
        Report("File is of zero length.");
        return z_empty();
    }
    Reseed();

    std::string_view typed(input);
    bool question = !typed.empty() && typed.back() == '?';
    // Folding the line once gives the same comparisons as folding it per stimulus.
    const FoldedLine line(typed);

    int blockStart = ExactBlock(brain, line);
    if (blockStart < 0)
        blockStart = PartialBlock(brain, line, question);
    if (blockStart < 0)
        blockStart = ElseBlock(brain, question);
    if (blockStart < 0) {
        Report("Else marker not found: ", question ? "e?>" : "e>>");
        return z_empty();
    }

    int count = CountResponses(brain, blockStart);
    if (count == 0)
        return z_empty();
    // The block's last response is candidate 0, so draw i picks the (count - 1 - i)-th.
    int drawn = platform.rand() % count;
    if (drawn < 0)
        drawn += count;
    char* response = z_trimd(CutResponse(brain, blockStart, count - 1 - drawn));
    return AnalyzeOutput(input, response, quit);
}

void VurlInterpreter::Reseed()
{
    platform.srand(static_cast<unsigned>(platform.time(nullptr)));
    std::time_t now = platform.time(nullptr);
    int r = platform.rand();
    // The product and the sum wrap at 32 bits.
    std::uint32_t seed = static_cast<std::uint32_t>(now) * static_cast<std::uint32_t>(r % 90) + 1u;
    platform.srand(seed);
}

char* VurlInterpreter::AnalyzeOutput(const char* input, char* response, bool& quit)
{
    return CarryOutDirective(SubstituteWords(input, response), quit);
}

// Reads the directive at the very start of an answer: "<q>", "<b>" or "<sys>".
char* VurlInterpreter::CarryOutDirective(char* text, bool& quit)
{
    if (StartsWith(text, "<q>")) {
        std::memset(text, ' ', 3);
        quit = true;
        return z_trimd(text);
    }
    if (StartsWith(text, "<b>")) {
        std::memset(text, ' ', 3);
        char* shown = z_trimd(text);
        Report(shown);
        z_del(shown);
        return z_empty();
    }
    if (StartsWith(text, "<sys>")) {
        std::memset(text, ' ', 5);
        char* command = z_trimd(text);
        platform.system(command);
        z_del(command);
        return z_empty();
    }
    return text;
}

void VurlInterpreter::Report(const char* message)
{
    if (blooper)
        blooper->Show(message);
}

void VurlInterpreter::Report(const char* message, const char* detail)
{
    if (blooper)
        blooper->Show(message, detail);
}
