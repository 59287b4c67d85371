#include "interpreter/VurlInterpreter.h"

#include "interpreter/BrainFormat.h"

#include "library/ZBlooper.h"
#include "library/ZItemizer.h"
#include "library/ZString.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Customary sizes; larger text always gets a buffer sized to fit.
constexpr std::size_t kBrainBufferSize = 16384;
constexpr std::size_t kValueBufferSize = 512;
constexpr std::size_t kResponseBufferSize = 512;

char* NewBuffer(const char* s, std::size_t count, std::size_t minimumSize)
{
    char* buffer = new char[count + 1 < minimumSize ? minimumSize : count + 1];
    std::memcpy(buffer, s, count);
    buffer[count] = '\0';
    return buffer;
}

bool StartsWith(const char* s, std::string_view prefix)
{
    return std::strncmp(s, prefix.data(), prefix.size()) == 0;
}

// s>> stimulus                  the whole line, ASCII case aside, is the stimulus
// Tries every exact head in file order; gives the first matching one, or a head without
// a stimulus when none matches.
BrainFormat::Head ExactBlock(std::string_view brain, BrainScan::HeadIndex& kept, const BrainFormat::Line& line)
{
    BrainFormat::Heads heads(kept, line.EqualStarts());
    for (BrainFormat::Head head {}; heads.Next(head);) {
        if (head.HasStimulus() && line.Equals(BrainFormat::Stimulus(brain, head)))
            return head;
    }
    return { -1, -1 };
}

// p>> stimulus   (p?> for a question)   the stimulus occurs somewhere in the line
// Tries every partial head of the line's kind in file order, as ExactBlock does; kept holds
// the heads of that kind.
BrainFormat::Head PartialBlock(std::string_view brain, BrainScan::HeadIndex& kept, const BrainFormat::Line& line)
{
    BrainFormat::Heads heads(kept, line.InsideStarts());
    for (BrainFormat::Head head {}; heads.Next(head);) {
        if (head.HasStimulus() && line.Contains(BrainFormat::Stimulus(brain, head)))
            return head;
    }
    return { -1, -1 };
}

// r>> response                  the drawn response, its text cut out of the block
char* CutResponse(std::string_view brain, int at)
{
    std::string_view text = BrainFormat::ResponseText(brain, at);
    return NewBuffer(text.data(), text.size(), kResponseBufferSize);
}

// Reads "@@" and the character after it: the number of the user's word to echo, 0 for none.
int WordNumber(const char* response, int at)
{
    char c = z_char(response, at + static_cast<int>(BrainFormat::kWordItem.size()));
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
    int at = z_pos(response, BrainFormat::kWordItem.data(), 0);
    if (at < 0)
        return response;
    char* word = ChosenWord(input, WordNumber(response, at));
    ZItemizer items(response, " ");
    z_del(response);
    std::string rebuilt;
    while (items.More()) {
        char* item = items.Next();
        rebuilt += ' ';
        if (StartsWith(item, BrainFormat::kWordItem))
            rebuilt += word ? word : "";
        else
            rebuilt += item;
        z_del(item);
    }
    z_del(word);
    return NewBuffer(rebuilt.data(), rebuilt.size(), kResponseBufferSize);
}

} // namespace

VurlInterpreter::VurlInterpreter(ZBlooper* blooper, VurlPlatform& platform)
    : VurlInterpreter(blooper, platform, BrainScan::HeadIndex::kBound)
{
}

VurlInterpreter::VurlInterpreter(ZBlooper* blooper, VurlPlatform& platform, int keptHeads)
    : blooper(blooper)
    , brainText(NewBuffer("", 0, kBrainBufferSize))
    , name(NewBuffer("", 0, kValueBufferSize))
    , version(NewBuffer("", 0, kValueBufferSize))
    , brainLength(0)
    , exactHeads(BrainScan::kExact, keptHeads)
    , partialHeads(BrainScan::kPartial, keptHeads)
    , partialQuestionHeads(BrainScan::kPartialQuestion, keptHeads)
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

VurlInterpreter::TextBuffer::TextBuffer(std::size_t capacity)
    // Room for the appended line feed and the NUL too, and never less than the customary
    // buffer; new[] leaves the bytes unwritten, so a large brain's pages are first touched
    // by its reading.
    : data(new char[capacity + 2 < kBrainBufferSize ? kBrainBufferSize : capacity + 2])
    , capacity(capacity)
{
}

void VurlInterpreter::TextBuffer::SetSize(std::size_t bytes)
{
    size = bytes < capacity ? bytes : capacity;
}

void VurlInterpreter::Load(const char* text)
{
    const std::size_t length = std::strlen(text);
    TextBuffer copy(length);
    std::memcpy(copy.Data(), text, length);
    copy.SetSize(length);
    Load(std::move(copy));
}

void VurlInterpreter::Load(TextBuffer text)
{
    if (!text.data)
        text = TextBuffer(0);
    z_del(brainText);
    z_del(name);
    z_del(version);

    // The text ends at its first NUL, as a C string given to Load does.
    std::size_t length = text.size;
    if (const void* nul = std::memchr(text.data.get(), '\0', length))
        length = std::size_t(static_cast<const char*>(nul) - text.data.get());
    brainText = text.data.release();
    brainText[length] = '\n';
    brainText[length + 1] = '\0';
    brainLength = length + 1;
    elseBlocks[0] = elseBlocks[1] = kNotSought;
    const std::string_view brain(brainText, brainLength);
    for (BrainScan::HeadIndex* kept : { &exactHeads, &partialHeads, &partialQuestionHeads })
        kept->Reset(brain);

    name = ReadHeaderValue(BrainScan::kName, "Name marker not found: n>>");
    version = ReadHeaderValue(BrainScan::kVersion, "Version marker not found: v>>");
    if (!z_same(version, "5") && !z_same(version, "5.1"))
        Report("Brain scripting language version not supported: ", version);
}

// n>> name   (v>> version)   the header line's value, reported when the brain has none
char* VurlInterpreter::ReadHeaderValue(std::string_view marker, const char* missingReport)
{
    BrainFormat::Header header = BrainFormat::ReadHeader(std::string_view(brainText, brainLength), marker);
    if (header.at < 0) {
        Report(missingReport);
        return NewBuffer("", 0, kValueBufferSize);
    }
    // An empty value is the shared empty string, as z_sub gives it.
    if (header.value.empty())
        return z_empty();
    return NewBuffer(header.value.data(), header.value.size(), 1);
}

char* VurlInterpreter::GetName()
{
    return NewBuffer(name, std::strlen(name), 1);
}

char* VurlInterpreter::GetVersion()
{
    return NewBuffer(version, std::strlen(version), 1);
}

char* VurlInterpreter::Respond(const char* input, bool& quit, Choice* chosen)
{
    Choice choice;
    char* answer = Choose(input, quit, choice);
    if (chosen)
        *chosen = choice;
    return answer;
}

char* VurlInterpreter::Choose(const char* input, bool& quit, Choice& choice)
{
    std::string_view brain(brainText, brainLength);
    if (brain.size() <= 1) {
        Report("File is of zero length.");
        return z_empty();
    }
    Reseed();

    const BrainFormat::Line line(input, foldedLine);
    // An exact or partial block starts at its head's line feed, an else block at its marker.
    BrainFormat::Head head = ExactBlock(brain, exactHeads, line);
    choice.phase = Choice::Phase::Exact;
    if (!head.HasStimulus()) {
        head = PartialBlock(brain, line.IsQuestion() ? partialQuestionHeads : partialHeads, line);
        choice.phase = Choice::Phase::Partial;
    }
    if (!head.HasStimulus()) {
        int& elseAt = elseBlocks[line.IsQuestion() ? 1 : 0];
        if (elseAt == kNotSought)
            elseAt = BrainFormat::ElseBlock(brain, line.IsQuestion());
        head = { elseAt, elseAt };
        choice.phase = Choice::Phase::Else;
    }
    if (!head.HasStimulus()) {
        choice.phase = Choice::Phase::None;
        const std::string_view marker = line.IsQuestion() ? BrainFormat::kElseQuestion : BrainFormat::kElse;
        Report("Else marker not found: ", marker.data());
        return z_empty();
    }
    choice.head = head.at;
    const int blockStart = head.lineEnd;

    BrainFormat::Responses responses(brain);
    int count = responses.Count(blockStart);
    if (count == 0)
        return z_empty();
    // The block's last response is candidate 0, so draw i picks the (count - 1 - i)-th.
    int drawn = platform.rand() % count;
    if (drawn < 0)
        drawn += count;
    choice.response = responses.At(blockStart, count - 1 - drawn);
    char* response = z_trimd(CutResponse(brain, choice.response));
    return AnalyzeOutput(input, response, quit);
}

void VurlInterpreter::Reseed()
{
    platform.srand(static_cast<unsigned>(platform.time(nullptr)));
    std::time_t now = platform.time(nullptr);
    int r = platform.rand();
    // The clock times one of 90 factors, plus one; the product and the sum wrap at 32 bits.
    constexpr int kFactors = 90;
    std::uint32_t seed = static_cast<std::uint32_t>(now) * static_cast<std::uint32_t>(r % kFactors) + 1u;
    platform.srand(seed);
}

char* VurlInterpreter::AnalyzeOutput(const char* input, char* response, bool& quit)
{
    return CarryOutDirective(SubstituteWords(input, response), quit);
}

// Reads the directive at the very start of an answer: "<q>", "<b>" or "<sys>".
char* VurlInterpreter::CarryOutDirective(char* text, bool& quit)
{
    if (StartsWith(text, BrainFormat::kQuit)) {
        std::memset(text, ' ', BrainFormat::kQuit.size());
        quit = true;
        return z_trimd(text);
    }
    if (StartsWith(text, BrainFormat::kBox)) {
        std::memset(text, ' ', BrainFormat::kBox.size());
        char* shown = z_trimd(text);
        Report(shown);
        z_del(shown);
        return z_empty();
    }
    if (StartsWith(text, BrainFormat::kShell)) {
        std::memset(text, ' ', BrainFormat::kShell.size());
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
