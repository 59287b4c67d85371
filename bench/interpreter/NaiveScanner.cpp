/*
 * Answers one input line by scanning the whole brain text from its start. An exact stimulus wins
 * over a partial one, and a partial one over the else block. The chosen block's responses are
 * counted, one is drawn, and a copy of it goes through the interpreter's AnalyzeOutput. Without a
 * block or a response the result is z_empty() and quit stays untouched.
 */
#include "bench/interpreter/NaiveScanner.h"

#include "interpreter/VurlInterpreter.h"
#include "interpreter/VurlPlatform.h"
#include "library/ZString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

// A negative from gives -1, so a failed search can feed the next one unchecked.
int Find(std::string_view text, std::string_view what, int from)
{
    if (from < 0 || from >= static_cast<int>(text.size()))
        return -1;
    std::string_view::size_type at = text.find(what, from);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string Fold(std::string_view s)
{
    std::string folded(s);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::string Trimmed(std::string_view s)
{
    int first = 0, end = static_cast<int>(s.size());
    z_trimRange(s.data(), first, end);
    return std::string(s.substr(first, end - first));
}

// Each stimulus head of marker in file order; gives the first block whose stimulus matches.
template <typename Matches>
int StimulusPhase(std::string_view brain, std::string_view marker, Matches matches)
{
    for (int from = 0;;) {
        int at = Find(brain, marker, from);
        if (at < 0)
            return -1;
        int lineEnd = Find(brain, "\n", at + 4);
        if (lineEnd < 0)
            return -1;
        if (matches(Fold(Trimmed(brain.substr(at + 4, lineEnd - at - 4)))))
            return lineEnd;
        // Going on from the line end keeps a marker inside this stimulus from counting as another
        // head.
        from = lineEnd;
    }
}

} // namespace

char* NaiveRespond(VurlInterpreter& interpreter, const char* brainText, const char* input, bool& quit)
{
    std::string_view brain(brainText, std::strlen(brainText));
    if (brain.size() <= 1)
        return z_empty();
    // The program's own generator, so that both sides pay the same for the draw.
    VurlPlatform& platform = VurlPlatform::Standard();
    platform.srand(static_cast<unsigned>(std::time(nullptr)));
    std::time_t now = std::time(nullptr);
    int r = platform.rand();
    // Unsigned arithmetic wraps instead of overflowing; when r is 180, r % 90 is 0 and the seed is
    // 1 whatever the time.
    platform.srand(static_cast<std::uint32_t>(now) * static_cast<std::uint32_t>(r % 90) + 1u);

    std::string line(input);
    bool question = !line.empty() && line.back() == '?';
    std::string folded = Fold(line);
    int block = StimulusPhase(brain, "s>>", [&](const std::string& stimulus) { return stimulus == folded; });
    if (block < 0) {
        block = StimulusPhase(brain, question ? "p?>" : "p>>", [&](const std::string& stimulus) {
            // An empty stimulus is found in every line, so it must not match here.
            return !stimulus.empty() && folded.find(stimulus) != std::string::npos;
        });
    }
    if (block < 0)
        block = Find(brain, question ? "e?>" : "e>>", 0);
    if (block < 0)
        return z_empty();

    // Responses past this belong to later blocks; with no "<<<", end is -1 and the count stays 0.
    int end = Find(brain, "<<<", block);
    int count = 0;
    for (int at = Find(brain, "r>>", block); at >= 0 && at < end; at = Find(brain, "r>>", at + 3))
        ++count;
    if (count == 0)
        return z_empty();
    // The draw counts back from the last response: with 3 responses, a draw of 7 leaves 1 and
    // gives index 1, the middle one.
    int index = count - 1 - platform.rand() % count;
    int at = Find(brain, "r>>", block);
    for (int k = 0; k < index; ++k)
        at = Find(brain, "r>>", at + 3);
    int lineEnd = Find(brain, "\n", at + 4);
    std::string response = Trimmed(brain.substr(at + 4, lineEnd - at - 4));
    char* copy = new char[response.size() + 1 < 512 ? 512 : response.size() + 1];
    std::memcpy(copy, response.c_str(), response.size() + 1);
    if (response.empty()) {
        delete[] copy;
        copy = z_empty();
    }
    return interpreter.AnalyzeOutput(input, copy, quit);
}
