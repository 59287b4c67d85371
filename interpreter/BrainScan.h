#pragma once

// The one search for the brain format's markers, under the one reader of the format
// (BrainFormat.h): a marker is its three characters wherever they occur, at a line's start
// or inside any text, case-sensitive, with no escape.
//
// Speed lives here and nowhere else. MarkerSearch must give exactly what a plain substring
// search gives; to get there faster it collects the occurrences of a stretch of text at
// once (256 positions, the stretch growing to 4096 so that a walk answered near the text's
// start stays short), so that a walk over many heads costs one pass over the text instead of
// one search per head, each started afresh and ended by a mispredicted branch. The pass
// tests 64 positions a round by their first and last characters with one vector loop (two
// rounds without a candidate passed over at one vector test), the vector width a template
// parameter: SSE2 on every x86-64 processor, AVX2 where the processor has it; most markers
// end in '>', which ordinary text seldom holds, so nearly every position that passes is a
// marker and its middle character settles which one. Build with VURL_SCAN_PLAIN for the
// plain loop alone, VURL_SCAN_NO_AVX2 for SSE2 alone. For a text answered line after line,
// HeadIndex keeps the heads a walk has met, so that the next walk reads a list and no text:
// what it gives must equal the walk in the text, and past its bound it is that walk.

#include <string_view>
#include <vector>

namespace BrainScan {

// The format's markers, each exactly three characters; each views a string literal, so its
// data() is a C string too.
constexpr std::string_view kName = "n>>";
constexpr std::string_view kVersion = "v>>";
constexpr std::string_view kExact = "s>>";
constexpr std::string_view kPartial = "p>>";
constexpr std::string_view kPartialQuestion = "p?>";
constexpr std::string_view kElse = "e>>";
constexpr std::string_view kElseQuestion = "e?>";
constexpr std::string_view kResponse = "r>>";
constexpr std::string_view kEnd = "<<<";

constexpr int kMarkerLength = 3;

// A marker's value starts this many characters after the marker's first character: the
// three marker characters and one separator, whatever it is, are skipped.
constexpr int kValueOffset = kMarkerLength + 1;

// The occurrences of one marker in a text, in order. Reads only the text, which must outlive
// the search.
class MarkerSearch {
public:
    MarkerSearch(std::string_view text, std::string_view marker);

    MarkerSearch(const MarkerSearch&) = delete;
    MarkerSearch& operator=(const MarkerSearch&) = delete;

    // Position of the first occurrence that starts at or after from, or -1 when there is none
    // or from lies outside [0, text.size()): what text.find(marker, from) gives. A marker
    // overlapping the text's end is no occurrence; an empty marker is never found. from may
    // go back: within the stretch last collected at little cost, before it at the cost of a
    // new pass.
    int Next(int from);

private:
    static constexpr int kLongestStretch = 4096;

    std::string_view text;
    std::string_view marker;
    int stretch = 256;
    // The occurrences in [scannedFrom, scanned) are found[0, count), and those before
    // found[next] lie before the last from.
    int scannedFrom = 0;
    int scanned = 0;
    int count = 0;
    int next = 0;
    int found[kLongestStretch];
};

// Which heads a walk may pass over unread: those whose value's first two characters show
// that their stimulus cannot answer the line. A byte that may start a blank
// (z_mayStartBlank) shows nothing there, as stimuli are trimmed.
class StartFilter {
public:
    // Passes over none.
    static StartFilter Any();
    // For stimuli equal to the line (case-folded): a stimulus starts as the line does.
    static StartFilter Equal(std::string_view foldedLine);
    // For stimuli inside the line (case-folded): a stimulus's first two characters stand
    // side by side in the line.
    static StartFilter Inside(std::string_view foldedLine);

    // False when no stimulus whose value starts with first and second can answer.
    bool Allows(char first, char second) const;

private:
    friend class HeadSearch;
    enum class Kind { Any, Equal, Inside };
    explicit StartFilter(Kind kind)
        : kind(kind)
    {
    }
    static unsigned PairSlot(char first, char second);
    // Allows, inline where the walk tests every head.
    inline bool Passes(char first, char second) const;

    Kind kind;
    int lead = -1; // Equal: the line's first character, -1 for an empty line
    // Inside: the line's pairs, sharing a slot when they agree in the low five bits.
    unsigned long long pairs[1024 / 64] = {};
};

class HeadSearch;

// The heads of one kind in a text that does not change, kept as the walks meet them, so that
// walk after walk reads a list instead of the text: a prefix of the walk with no filter, each
// head with its line end and its value's first two characters (for the start filters), made a
// stretch of heads at a time by the walk that needs more of it. At most bound heads are kept;
// a walk that needs more goes on in the text from the line end of the last one kept.
class HeadIndex {
public:
    // Heads kept at most, by default: 768 KiB of them for a kind.
    static constexpr int kBound = 65536;

    // Keeps marker's heads, at most bound of them (at least one), of an empty text until
    // Reset.
    explicit HeadIndex(std::string_view marker, int bound = kBound);

    HeadIndex(const HeadIndex&) = delete;
    HeadIndex& operator=(const HeadIndex&) = delete;

    // Forgets every head kept, and its memory: the walks now read text, which must outlive
    // them and stay as it is until the next Reset.
    void Reset(std::string_view text);

    // How many heads are kept: only the walks make it grow.
    int Size() const { return static_cast<int>(entries.size()); }

private:
    friend class HeadSearch;
    static constexpr int kFirstStretch = 16;
    static constexpr int kLongestStretch = 4096;

    struct Entry {
        int at;
        int lineEnd;
        char first; // the value's first two characters, NUL past the text's end
        char second;
    };

    // Keeps the next stretch of heads; false when no more can be kept: the walk has ended
    // (ended) or the bound is reached.
    bool Extend();

    std::string_view text;
    std::string_view marker;
    int bound;
    int stretch = kFirstStretch;
    bool ended = false; // every head of the text is kept
    std::vector<Entry> entries;
};

// The heads of one kind with their line ends, in the order the answering phases meet them:
// the first occurrence of marker in text, then the first at or after the line feed that ends
// its value (the first line feed at or after its value's start), and so on; an occurrence
// inside a visited head's value is no head, and a head with no line feed after it ends the
// walk. Gives exactly what that plain walk gives with the heads the filter turns away left
// out. A turned-away head's line end is not sought when the next occurrence stands right
// after a line feed at or past its value's start: that line feed shows the line ended.
class HeadSearch {
public:
    // The walk in text as it goes on from from, the line end of a head before it, or from the
    // text's start: its first head is the first occurrence at or after from.
    HeadSearch(std::string_view text, std::string_view marker, const StartFilter& filter, int from = 0);
    // The same walk of index's text and kind, read from the heads index keeps, which it
    // extends as far as the walk goes; past the bound it goes on in the text.
    HeadSearch(HeadIndex& index, const StartFilter& filter);

    HeadSearch(const HeadSearch&) = delete;
    HeadSearch& operator=(const HeadSearch&) = delete;

    // The next head into at and lineEnd (-1 when no line feed follows its value's start);
    // false when none is left.
    bool Next(int& at, int& lineEnd);

private:
    static constexpr int kLongestStretch = 4096;

    bool CollectStretch();
    // Has index keep more heads after those read; false when it keeps no more, with index
    // then null and the walk in the text set to go on from where they end, if it has not ended.
    bool KeepMore();

    std::string_view text;
    std::string_view marker;
    const StartFilter& filter;
    HeadIndex* index = nullptr;
    int kept = 0; // the next of index's heads
    // The next of index's heads and the end of those kept, as they stand.
    const HeadIndex::Entry* keptNext = nullptr;
    const HeadIndex::Entry* keptEnd = nullptr;
    int stretch = 256;
    int scanned = 0;
    int count = 0;
    int next = 0;
    int resume = 0; // no head before this: past the last head's line; -1 when the walk ended
    int found[kLongestStretch];
};

// MarkerSearch(text, marker).Next(from), for a single search.
int Find(std::string_view text, std::string_view marker, int from);

// Position of the first line feed in text at or after from, or -1 (from outside text: -1).
int FindLineFeed(std::string_view text, int from);

} // namespace BrainScan
