#include "VurlInterpreter.h"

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

// Markers and their values: three marker characters, one separator, then the value.
constexpr int kValueOffset = 4;
constexpr std::string_view kResponseMarker = "r>>";
constexpr std::string_view kEndMarker = "<<<";

char* NewBuffer(const char* s, std::size_t count, std::size_t minimumSize)
{
    char* buffer = new char[count + 1 < minimumSize ? minimumSize : count + 1];
    std::memcpy(buffer, s, count);
    buffer[count] = '\0';
    return buffer;
}

// Searches as z_pos does, over a text whose length is already known.
int Find(std::string_view text, std::string_view what, int from)
{
    if (from < 0 || from >= static_cast<int>(text.size()))
        return -1;
    std::string_view::size_type at = text.find(what, from);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int FindLineFeed(std::string_view text, int from)
{
    if (from < 0 || from >= static_cast<int>(text.size()))
        return -1;
    const void* at = std::memchr(text.data() + from, '\n', text.size() - from);
    return at ? static_cast<int>(static_cast<const char*>(at) - text.data()) : -1;
}

// The case folding of the "ABC...Z" to "abc...z" swap: the 26 ASCII capitals only.
char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view s)
{
    std::string folded(s);
    for (char& c : folded)
        c = Fold(c);
    return folded;
}

bool StartsWith(const char* s, std::string_view prefix)
{
    return std::strncmp(s, prefix.data(), prefix.size()) == 0;
}

// Reads a stimulus head whose marker starts at: separator, then the stimulus up to the first
// line feed after the value's start, trimmed. Gives that line feed, where the block starts,
// or -1 when the marker ends the text and so holds no stimulus.
int ReadStimulus(std::string_view brain, int at, std::string_view& stimulus)
{
    int lineEnd = FindLineFeed(brain, at + kValueOffset);
    if (lineEnd < 0)
        return -1;
    int first = at + kValueOffset;
    int end = lineEnd;
    while (first < end && z_isBlank(brain[first]))
        ++first;
    while (end > first && z_isBlank(brain[end - 1]))
        --end;
    stimulus = brain.substr(first, end - first);
    return lineEnd;
}

bool EqualsFolded(std::string_view stimulus, const std::string& foldedInput)
{
    if (stimulus.size() != foldedInput.size())
        return false;
    for (std::size_t k = 0; k < stimulus.size(); ++k) {
        if (Fold(stimulus[k]) != foldedInput[k])
            return false;
    }
    return true;
}

// An empty stimulus occurs nowhere, as z_pos finds no empty string.
bool OccursFolded(std::string_view stimulus, const std::string& foldedInput, std::string& scratch)
{
    if (stimulus.empty() || stimulus.size() > foldedInput.size())
        return false;
    scratch.assign(stimulus);
    for (char& c : scratch)
        c = Fold(c);
    return foldedInput.find(scratch) != std::string::npos;
}

// Reads the block heads "s>>", "p>>" or "p?>", and "e>>" or "e?>" in one pass. Each kind of
// head is taken up exactly where a search of its own from the text's start would take it up
// (after a stimulus, the next head of that kind is sought from the line feed ending it), so
// the first exact match, the first partial match and the first else marker are the same as
// those of three separate phases; the exact match wins, then the partial one, then the else
// block. Gives the chosen block's start, or -1 when nothing answers.
int ChooseBlock(std::string_view brain, const std::string& foldedInput, bool question)
{
    // The second character of the partial and else markers tells the line's kind.
    const char kind = question ? '?' : '>';
    int exactFrom = 0;
    int partialFrom = 0;
    int partialBlock = -1;
    int elseBlock = -1;
    std::string scratch;
    std::string_view stimulus;
    const char* data = brain.data();
    const std::size_t size = brain.size();
    auto visit = [&](int at) {
        char first = data[at];
        char second = data[at + 1];
        if (first == 's' && second == '>' && exactFrom >= 0 && at >= exactFrom) {
            exactFrom = ReadStimulus(brain, at, stimulus);
            return exactFrom >= 0 && EqualsFolded(stimulus, foldedInput);
        }
        if (first == 'p' && second == kind && partialBlock < 0 && partialFrom >= 0 && at >= partialFrom) {
            partialFrom = ReadStimulus(brain, at, stimulus);
            if (partialFrom >= 0 && OccursFolded(stimulus, foldedInput, scratch))
                partialBlock = partialFrom;
        } else if (first == 'e' && second == kind && elseBlock < 0) {
            elseBlock = at;
        }
        return false;
    };
    // Every head marker ends in '>', which ordinary text seldom holds. A hit followed by a
    // second '>' may end a marker itself and be the middle of another, so both are visited.
    for (std::size_t from = 2; from < size;) {
        const void* hit = std::memchr(data + from, '>', size - from);
        if (!hit)
            break;
        std::size_t end = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (visit(static_cast<int>(end) - 2))
            return exactFrom;
        from = end + 1;
        if (from < size && data[from] == '>') {
            if (visit(static_cast<int>(end) - 1))
                return exactFrom;
            ++from;
        }
    }
    return partialBlock >= 0 ? partialBlock : elseBlock;
}

// Reads a block's body: the "r>>" markers from its start up to the first "<<<" after it.
// Every counted marker is a candidate, even several on one line, so none lies past the end.
int CountResponses(std::string_view brain, int blockStart)
{
    int end = Find(brain, kEndMarker, blockStart);
    int count = 0;
    for (int at = Find(brain, kResponseMarker, blockStart); at >= 0 && at < end;
         at = Find(brain, kResponseMarker, at + 3))
        ++count;
    return count;
}

// Reads one response: the text after the counted "r>>" numbered index (from 0, in file
// order) and its separator, up to the next line feed, untrimmed.
char* CutResponse(std::string_view brain, int blockStart, int index)
{
    int at = Find(brain, kResponseMarker, blockStart);
    for (int k = 0; k < index; ++k)
        at = Find(brain, kResponseMarker, at + 3);
    int first = at + kValueOffset;
    int lineEnd = FindLineFeed(brain, first);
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
    std::string_view brain(brainText);
    if (brain.size() <= 1) {
        Report("File is of zero length.");
        return z_empty();
    }
    Reseed();

    std::string_view line(input);
    bool question = !line.empty() && line.back() == '?';

    // Folding the line once gives the same comparisons as folding it per stimulus.
    std::string foldedInput = Folded(line);
    int blockStart = ChooseBlock(brain, foldedInput, question);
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
