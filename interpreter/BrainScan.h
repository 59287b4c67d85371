#pragma once

// The one search for the brain format's markers. The interpreter finds every head, response
// and end marker with it, and a tool that reads brains uses it too, so both agree on where
// every marker stands: a marker is its three characters wherever they occur, at a line's
// start or inside any text, case-sensitive, with no escape.

#include <string_view>

namespace BrainScan {

// The format's markers, each exactly three characters.
constexpr std::string_view kName = "n>>";
constexpr std::string_view kVersion = "v>>";
constexpr std::string_view kExact = "s>>";
constexpr std::string_view kPartial = "p>>";
constexpr std::string_view kPartialQuestion = "p?>";
constexpr std::string_view kElse = "e>>";
constexpr std::string_view kElseQuestion = "e?>";
constexpr std::string_view kResponse = "r>>";
constexpr std::string_view kEnd = "<<<";

// A marker's value starts this many characters after the marker's first character: the
// three marker characters and one separator, whatever it is, are skipped.
constexpr int kValueOffset = 4;

// Position in text of the first occurrence of marker that starts at or after from, or -1
// when there is none or from lies outside [0, text.size()). A marker overlapping the end of
// text is no occurrence. Gives what a plain substring search gives, for any marker (three
// characters is the fast case); an empty marker is never found. Reads only text.
int Find(std::string_view text, std::string_view marker, int from);

// The three characters of a marker, for Walk.
struct Marker {
    char first;
    char middle;
    char last;
};

// Visits the occurrences of one marker in file order, for a search that meets many of them:
// Next(from) gives what Find(text, marker, from) gives. It collects the occurrences of a
// stretch of text at a time, so visiting every head of a kind costs one scan of the text
// instead of one search per head. It holds positions of the stretch it is in, no more (about
// 16 KB of them, so it is made on the stack), and lives for one search. text must outlive
// it. Fastest when from never goes back.
class Walk {
public:
    Walk(std::string_view text, std::string_view marker);
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    int Next(int from)
    {
        // The usual case, inline: onward, within the stretch already collected.
        if (from >= lastFrom) {
            for (; index < count; ++index) {
                if (found[index] >= from) {
                    lastFrom = from;
                    return found[index];
                }
            }
        }
        return NextByScanning(from);
    }

private:
    int NextByScanning(int from);

    static constexpr int kShortestStretch = 256;
    static constexpr int kLongestStretch = 4096;

    std::string_view text;
    std::string_view marker;
    bool threeCharacters;
    Marker characters;
    int stretch = kShortestStretch;
    int stretchStart = 0;
    int lastFrom = 0;
    int scanned = 0; // every occurrence that starts before this is in found or was passed
    int count = 0;
    int index = 0;
    // One more place than the longest stretch can fill: a scan writes a place ahead.
    int found[kLongestStretch + 1];
};

// Position of the first line feed in text at or after from, or -1 (from outside text: -1).
int FindLineFeed(std::string_view text, int from);

} // namespace BrainScan
