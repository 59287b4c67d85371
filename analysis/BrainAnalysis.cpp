/*
 * Finds mistakes in the text of a brain and explains which block answers a given line, using the
 * interpreter's own searches to locate markers. The constructor does the analysis once: it cuts
 * the text at the first NUL, indexes its lines, reads the heads, then the blocks, and then runs
 * the checks. The checks append to one shared list of diagnostics, which is sorted by place at the
 * end. Blocks and their ranges are parallel arrays, and the chains for each stimulus kind hold
 * indexes into both, in text order. Explain only reads this state, so it can be asked about any
 * number of lines afterwards.
 */
#include "analysis/BrainAnalysis.h"

#include "interpreter/BrainFormat.h"
#include "library/ZString.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <unordered_map>

namespace {

using BrainScan::kMarkerLength;
using BrainScan::kValueOffset;

// The fixed buffers of the original format's readers; we serve more, but brains shared
// with those readers must stay within them.
constexpr std::size_t kOldBrainLimit = 16384 - 2;
constexpr std::size_t kOldStimulusLimit = 255;
constexpr std::size_t kOldResponseLimit = 511;
constexpr std::size_t kOldResponsesPerBlock = 32;

// Used to look for markers inside lines and to tell a real marker from a typo. MarkerNear also
// reads the first two characters of each entry, the letter and a possible "?", so an entry needs
// at least two characters.
const std::string_view kMarkers[] = { BrainScan::kName, BrainScan::kVersion, BrainScan::kExact,
    BrainScan::kPartial, BrainScan::kPartialQuestion, BrainScan::kElse, BrainScan::kElseQuestion,
    BrainScan::kResponse, BrainScan::kEnd };
// CheckMarkerTypos folds the text of a response and compares it with these entries as they stand,
// so an entry that is not in folded form itself would never be recognised there.
const std::string_view kDirectives[] = { BrainFormat::kQuit, BrainFormat::kBox, BrainFormat::kShell };
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// The interpreter's own marker search, so both agree on where every marker stands.
int Find(const std::string& text, std::string_view marker, int from)
{
    return BrainScan::Find(text, marker, from);
}

int FindLineFeed(const std::string& text, int from)
{
    return BrainScan::FindLineFeed(text, from);
}

// A stimulus folded as Respond compares it, for comparing stimuli with each other.
std::string Folded(std::string_view s)
{
    std::string folded(s);
    for (char& c : folded)
        c = BrainFormat::Fold(c);
    return folded;
}

// The part of [first, end) that trimming keeps.
void Trimmed(const std::string& text, int& first, int& end)
{
    // Both bounds are changed in place, so callers that still need the untrimmed range pass
    // copies.
    z_trimRange(text.data(), first, end);
}

// The length of the well-formed UTF-8 sequence that starts at text[at] and ends by end, or 0
// for a byte that starts none (a stray continuation byte, an overlong form, a surrogate, a
// sequence cut short).
int SequenceAt(const std::string& text, int at, int end)
{
    // Plain char may be signed, and then bytes from 0x80 up would be negative and fail the range
    // tests below.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong two-byte forms, and F5 and
    // above because they would lead past U+10FFFF. Continuation bytes, 80 to BF, also fall through
    // to 0.
    int length = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF        ? 3
        : lead >= 0xF0 && lead <= 0xF4        ? 4
                                              : 0;
    // Tested before any further byte is read, so a sequence cut off by end is rejected without
    // looking past the range.
    if (length == 0 || at + length > end)
        return 0;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    // For example ED A0 80, which would be the surrogate U+D800, has a second byte of A0, above
    // the limit 9F, and gives 0. ED 9F BF, which is U+D7FF, passes and gives 3.
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return 0;
    // The second byte has been checked against its narrower range, so the loop starts at the
    // third. Each remaining byte must have the form 10xxxxxx.
    for (int k = 2; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// A byte that is no UTF-8 at the start or the end of [first, end): its offset, or -1.
int StrayByteAtAnEnd(const std::string& text, int first, int end, bool& atEnd)
{
    // The start of the last step taken and whether that step was a stray byte. A stray byte in the
    // middle is forgotten as soon as a well-formed sequence follows it.
    int last = -1;
    bool lastStray = false;
    // The walk goes forward from first because a byte near the end can only be judged once it is
    // known where the sequences before it stop.
    for (int k = first; k < end;) {
        int length = SequenceAt(text, k, end);
        // The start wins over the end: a range of a single stray byte is reported with atEnd
        // false.
        if (k == first && length == 0) {
            atEnd = false;
            return k;
        }
        last = k;
        lastStray = length == 0;
        // A stray byte is stepped over alone, since the byte after it may begin a sequence of its
        // own. With the bytes "a" E9 the walk steps to 1, finds no sequence there and returns 1
        // with atEnd true.
        k += length > 0 ? length : 1;
    }
    atEnd = true;
    // An empty range also ends here with -1. A sequence cut short at the end, such as E2 82, is
    // walked byte by byte, so after other text the offset returned is that of its last byte, 82.
    return lastStray ? last : -1;
}

std::string HexByte(char c)
{
    const char* digits = "0123456789abcdef";
    // The conversion to unsigned keeps both digit indexes between 0 and 15; the byte E9 gives
    // "0xe9".
    const unsigned char b = static_cast<unsigned char>(c);
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// What a file in another encoding than UTF-8 opens with, and how to save it as UTF-8; empty
// for a file that opens with neither a byte order mark nor the NUL bytes of UTF-16.
std::string ForeignEncoding(std::string_view file)
{
    // substr stops at the end of the file, so a file shorter than the mark compares unequal. The
    // marks are sv literals, whose length counts their NUL bytes; as plain C strings the UTF-32
    // marks would be cut at the first NUL.
    auto opens = [&](std::string_view start) { return file.substr(0, start.size()) == start; };
    struct Encoding {
        std::string_view start;
        const char* name;
        const char* iconvName;
    };
    using namespace std::string_view_literals;
    // UTF-32 first: its marks begin as UTF-16's do.
    const Encoding marked[] = {
        { "\xff\xfe\0\0"sv, "UTF-32 (little-endian, with a byte order mark)", "UTF-32" },
        { "\0\0\xfe\xff"sv, "UTF-32 (big-endian, with a byte order mark)", "UTF-32" },
        { "\xff\xfe"sv, "UTF-16 (little-endian, with a byte order mark)", "UTF-16" },
        { "\xfe\xff"sv, "UTF-16 (big-endian, with a byte order mark)", "UTF-16" },
    };
    const Encoding* found = nullptr;
    for (const Encoding& encoding : marked) {
        // The first match is kept: a file opening with FF FE 00 00 also matches the shorter UTF-16
        // mark further down, but stays UTF-32.
        if (!found && opens(encoding.start))
            found = &encoding;
    }
    // Without a mark, ASCII text in UTF-16 has every other byte NUL.
    static const Encoding unmarked[]
        = { { "", "UTF-16 little-endian", "UTF-16LE" }, { "", "UTF-16 big-endian", "UTF-16BE" } };
    // Two characters are looked at, so at least four bytes are needed. The bytes 41 00 42 00 count
    // as little-endian, and 00 41 00 42, tested next, as big-endian.
    if (!found && file.size() >= 4 && file[0] != '\0' && file[1] == '\0' && file[2] != '\0'
        && file[3] == '\0')
        found = &unmarked[0];
    if (!found && file.size() >= 4 && file[0] == '\0' && file[1] != '\0' && file[2] == '\0'
        && file[3] != '\0')
        found = &unmarked[1];
    if (!found)
        return "";
    return std::string("the file is ") + found->name
        + ", which Vurl does not read: its NUL bytes end the brain at once; save it as UTF-8 (in an editor: "
          "Save As with the encoding UTF-8; in a shell: iconv -f "
        + found->iconvName + " -t UTF-8 FILE > NEW.brn)";
}

// The separator a marker takes when no blank follows it, for a message.
std::string SeparatorTaken(char separator);

// A value for a message: quoted, control characters escaped, long ones shortened.
std::string Quoted(const std::string& s)
{
    // Counts bytes of the value, not of the result: an escape that takes four characters in the
    // message still uses up one.
    constexpr std::size_t kShown = 60;
    std::string out = "\"";
    for (std::size_t k = 0; k < s.size() && k < kShown; ++k) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        // A line feed has no case of its own and comes out as \x0a through the branch for control
        // characters.
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 32) {
            const char* digits = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else if (c == '"' || c == '\\') {
            // The quote and the backslash are escaped so that a reader can tell them from the
            // quotes around the value and from the escapes above.
            out += '\\';
            out += static_cast<char>(c);
        } else
            out += static_cast<char>(c);
    }
    if (s.size() > kShown)
        out += "...";
    return out + "\"";
}

std::string SeparatorTaken(char separator)
{
    // A byte from 0x80 up is only a part of a UTF-8 character, and quoting it alone would put
    // malformed text in the message. It is named by its value instead, while an "x" is simply
    // quoted.
    if (static_cast<unsigned char>(separator) < 0x80)
        return Quoted(std::string(1, separator));
    return "byte " + HexByte(separator) + ", the first of the character after it,";
}

// Quotes markers and fixed texts for a message. It neither escapes nor shortens, so longer text
// taken from the brain goes through Quoted instead.
std::string Q(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// A block under head with one empty response, on lines of their own: a fix's text.
std::string EmptyBlock(std::string_view head)
{
    // The blank after the response marker is needed: it is the separator. Without it the line feed
    // would be taken as the separator, and the line with the end marker would be read as the
    // response.
    return std::string(head) + "\n" + std::string(BrainScan::kResponse) + " \n" + std::string(BrainScan::kEnd)
        + "\n";
}

// The marker a line's start nearly is: the one that starts with letter, of the question kind
// when the typo holds a "?" and there is one; empty when no marker starts with letter.
std::string_view MarkerNear(char letter, bool question)
{
    // The first marker with the letter serves as a fallback, and a later one replaces it only when
    // its kind fits. So 'r' with question set still gives the response marker, which has no
    // question form.
    std::string_view near;
    for (std::string_view marker : kMarkers) {
        if (marker[0] == letter && (near.empty() || (marker[1] == '?') == question))
            near = marker;
    }
    return near;
}

// Whether text opens with UTF-8's byte order mark.
bool OpensWithByteOrderMark(const std::string& text)
{
    // compare stops at the end of a shorter text and then reports a difference, so no length test
    // is needed.
    return text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0;
}

// Says what kind of block a head starts. The last return takes whatever is left, so a marker that
// is no head would be described as the else block for questions; callers test IsHeadMarker first.
const char* HeadDescription(std::string_view marker)
{
    if (marker == BrainScan::kExact)
        return "an exact-stimulus block";
    if (marker == BrainScan::kPartial)
        return "a partial-stimulus block for statements";
    if (marker == BrainScan::kPartialQuestion)
        return "a partial-stimulus block for questions";
    if (marker == BrainScan::kElse)
        return "the else block for statements";
    return "the else block for questions";
}

bool IsHeadMarker(std::string_view marker)
{
    return std::find(std::begin(BrainFormat::kHeadMarkers), std::end(BrainFormat::kHeadMarkers), marker)
        != std::end(BrainFormat::kHeadMarkers);
}

// Else heads carry no stimulus, so code that reads a value after a head asks this first and passes
// over them.
bool IsElseMarker(std::string_view marker)
{
    return marker == BrainScan::kElse || marker == BrainScan::kElseQuestion;
}

} // namespace

// Runs the whole analysis. The steps depend on each other: the line index must exist before any
// Add, since offsets are turned into lines there, and the heads must be read before the blocks and
// the blocks before the checks.
BrainAnalysis::BrainAnalysis(std::string_view fileText)
{
    // Load copies up to the first NUL and appends one line feed.
    std::size_t nul = fileText.find('\0');
    // When there is no NUL, find gives npos and substr below takes the whole file.
    cutAtNul = nul != std::string_view::npos;
    text.assign(fileText.substr(0, nul));
    // Thanks to this line feed a marker at the very end still has a byte after it, which the
    // checks read as its separator. It also means that an empty file has a text of size 1, which
    // is what the tests for size() <= 1 look for.
    text += '\n';

    lineStarts.push_back(0);
    // The loop leaves out the last byte, so the appended line feed opens no further line. The file
    // "a", line feed, "b" gives the starts 0 and 2.
    for (std::size_t k = 0; k + 1 < text.size(); ++k) {
        if (text[k] == '\n')
            lineStarts.push_back(static_cast<int>(k + 1));
    }
    // Looks at the file as given, not at text: text ends at the first NUL, and the NUL bytes are
    // part of what tells UTF-16 and UTF-32.
    std::string foreign = ForeignEncoding(fileText);
    if (!foreign.empty()) {
        Add(0, Severity::Error, "encoding", foreign);
        // Must happen before CheckText, which would otherwise add a second message about the same
        // NUL.
        cutAtNul = false; // said already
    } else if (OpensWithByteOrderMark(text)) {
        Add(0, Severity::Note, "byte-order-mark",
            "the file is UTF-8 with a byte order mark, which Vurl reads as three characters before the first "
            "line's "
            "text; it does no harm here, but save the file as UTF-8 without a byte order mark for other "
            "tools");
    }

    ReadHeads();
    ReadBlocks();
    CheckText();
    CheckHeader();
    // With an empty brain CheckText and CheckHeader say all there is to say, and the remaining
    // checks are passed over.
    if (text.size() > 1) {
        CheckStimuli();
        CheckBlocks();
        CheckResponses();
        CheckMarkersInsideLines();
        CheckMarkerTypos();
        CheckEchoes();
    }
    // By place, but a typo first where it causes a warning at an earlier line (an end marker
    // mistyped leaves its block running on from the head).
    std::vector<std::size_t> order(diagnostics.size());
    // Indexes are sorted, not the diagnostics themselves, because causeOf refers to a diagnostic
    // by its index in the unsorted list.
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    auto key = [&](std::size_t k) {
        auto cause = causeOf.find(k);
        const Diagnostic& d = diagnostics[k];
        return cause != causeOf.end() ? std::make_tuple(cause->second.first, cause->second.second, 0)
                                      : std::make_tuple(d.line, d.column, 1);
    };
    // Diagnostics with equal keys keep the order in which the checks added them, so the result is
    // the same on each run.
    std::stable_sort(
        order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    std::vector<Diagnostic> sorted;
    for (std::size_t k : order)
        sorted.push_back(std::move(diagnostics[k]));
    // From here on the indexes in causeOf no longer match the list, so nothing may look them up
    // after this.
    diagnostics = std::move(sorted);
    // The marked stretch runs from the diagnostic's column to the next blank or line end. For
    // "r>>hi you" at column 1 the end column is 6, one past the "i". At a blank or a line end the
    // stretch is empty and both columns are equal.
    for (Diagnostic& d : diagnostics) {
        int at = std::min(lineStarts[d.line - 1] + d.column - 1, static_cast<int>(text.size()));
        int end = at;
        while (end < static_cast<int>(text.size()) && text[end] != ' ' && text[end] != '\t'
            && text[end] != '\r' && text[end] != '\n')
            ++end;
        d.endColumn = d.column + (end - at);
    }
}

// The names that diagnostics can carry, in alphabetical order. The checks write their names as
// plain literals, so a check that gets a new name needs an entry added here by hand.
const std::vector<std::string_view>& BrainAnalysis::Names()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid.
    static const std::vector<std::string_view> names = { "byte-order-mark", "crlf", "directive-as-text",
        "directive-typo", "echo-beyond-words", "empty-box", "empty-brain", "empty-partial", "encoding",
        "head-at-end", "marker-inside-line", "marker-typo", "missing-else", "missing-header", "no-response",
        "nul-byte", "old-limits", "runs-on", "second-else", "second-header", "separator", "several-responses",
        "shadowed", "shell-command", "statement-partial-question", "stray-response", "unsupported-version",
        "unterminated-block", "value-on-next-line", "word-dropped", "word-inside", "word-number" };
    return names;
}

// Reads the heads as Respond's searches meet them: each stimulus kind from the text's start,
// the next one sought from the line feed that ends a stimulus; the first else of each kind.
void BrainAnalysis::ReadHeads()
{
    for (std::string_view marker : { BrainScan::kExact, BrainScan::kPartial, BrainScan::kPartialQuestion }) {
        // A walk looks for one kind of marker only, so a marker of another kind inside a stimulus
        // is still found by its own walk. A marker of the same kind inside a stimulus is not,
        // because the walk goes on from the end of that stimulus.
        BrainFormat::Heads walk(text, marker);
        for (BrainFormat::Head head {}; walk.Next(head);) {
            const int valueStart = head.at + kValueOffset;
            // Without a stimulus the value is given as an empty range at valueStart, and lineEnd
            // is not used.
            heads.push_back({ head.at, std::string(marker), head.HasStimulus(), valueStart,
                head.HasStimulus() ? head.lineEnd : valueStart });
        }
    }
    // At most one else head of each kind is recorded. hasStimulus is false for it although the
    // block is complete, so users of heads test the marker as well as that flag.
    for (bool question : { false, true }) {
        int at = BrainFormat::ElseBlock(text, question);
        if (at >= 0)
            heads.push_back(
                { at, std::string(question ? BrainScan::kElseQuestion : BrainScan::kElse), false, at, at });
    }
    // The kinds were collected one after the other; sorting by offset puts them in text order. The
    // chains built from them inherit that order, and it decides which of several matching stimuli
    // answers.
    std::sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) { return a.at < b.at; });
}

// Reads each block's body: the "r>>" from its start up to the first "<<<" after it, each a
// response from after its separator to the next line feed.
void BrainAnalysis::ReadBlocks()
{
    BrainScan::MarkerSearch endMarkers(text, BrainScan::kEnd);
    // Moves on by one byte, so overlapping end markers are all listed: "<<<<" gives the offsets 0
    // and 1. Both this list and the one for responses come out ascending, which the binary
    // searches on them need.
    for (int at = endMarkers.Next(0); at >= 0; at = endMarkers.Next(at + 1))
        ends.push_back(at);
    BrainScan::MarkerSearch responseMarkers(text, BrainScan::kResponse);
    for (int at = responseMarkers.Next(0); at >= 0; at = responseMarkers.Next(at + kMarkerLength))
        responses.push_back(at);
    BrainFormat::Responses bodies(text);
    for (std::size_t h = 0; h < heads.size(); ++h) {
        const Head& head = heads[h];
        bool isElse = IsElseMarker(head.marker);
        // A head without a stimulus gets no block, so the indexes of heads and blocks can drift
        // apart. BlockRange keeps the index of its head to lead back.
        if (!isElse && !head.hasStimulus)
            continue;
        // A stimulus block starts where its stimulus ends, so markers inside the stimulus do not
        // count for its body. An else block has no stimulus and starts at its own head, so what
        // stands on the head's line belongs to its body.
        BlockRange range { static_cast<int>(h), isElse ? head.at : head.valueEnd, -1, 0, 0, {} };
        // Open sets the place from which End and Next then read, so it has to come before both.
        bodies.Open(range.start);
        range.end = bodies.End();
        Block block { LineOf(head.at), ColumnOf(head.at), head.marker, "" };
        if (!isElse) {
            block.stimulus = BrainFormat::Stimulus(text, { head.at, head.valueEnd });
            range.folded = Folded(block.stimulus);
        }
        int index = static_cast<int>(blocks.size());
        // Several blocks can share one end marker when one of them runs on. emplace keeps the
        // first entry, and blocks are visited in text order, so the topmost of them is recorded.
        if (range.end >= 0)
            endOwner.emplace(range.end, index);
        // The block's responses, from the first it draws to its end marker, as indexes into
        // every "r>>" of the text.
        const int first = bodies.Next();
        // first and last form a half-open range of indexes. With responses at 10, 40 and 90 and a
        // block that draws its first at 40 and ends at 80, first is 1 and last is 2, so the count
        // is one.
        range.first = static_cast<int>(
            std::lower_bound(responses.begin(), responses.end(), first >= 0 ? first : range.start)
            - responses.begin());
        // Stays like this when the block draws nothing: the range is empty and loops over it do
        // not run.
        range.last = range.first;
        if (first >= 0)
            range.last = static_cast<int>(
                std::lower_bound(responses.begin(), responses.end(), range.end) - responses.begin());
        // The chains receive indexes in text order, the order in which Explain tries them. The two
        // else kinds need only one index each, since ReadHeads records at most one head of each.
        if (head.marker == BrainScan::kExact)
            exactChain.push_back(index);
        else if (head.marker == BrainScan::kPartial)
            partialChain.push_back(index);
        else if (head.marker == BrainScan::kPartialQuestion)
            questionChain.push_back(index);
        else if (head.marker == BrainScan::kElse)
            elseBlock = index;
        else
            questionElseBlock = index;
        // Both lists grow together, so one index serves for the block that callers see and for its
        // offsets. The index was taken from the size before this point.
        blocks.push_back(std::move(block));
        ranges.push_back(std::move(range));
    }

    // A block's end is the first "<<<" after its start, so a later start never ends sooner:
    // the blocks that count an "r>>" are those nearest above it, and the nearest one says.
    std::vector<int> byStart(ranges.size());
    for (std::size_t b = 0; b < ranges.size(); ++b)
        byStart[b] = static_cast<int>(b);
    // Sorted by where the bodies start, which is not the order of the heads by definition: a
    // stimulus block starts at the end of its stimulus, an else block at its head.
    std::stable_sort(
        byStart.begin(), byStart.end(), [&](int a, int b) { return ranges[a].start < ranges[b].start; });
    responseOwner.assign(responses.size(), -1);
    std::size_t nearest = 0;
    for (std::size_t k = 0; k < responses.size(); ++k) {
        // Responses and starts are both ascending, so nearest only moves forward, and one pass
        // over both lists is enough.
        while (nearest + 1 < byStart.size() && ranges[byStart[nearest + 1]].start <= responses[k])
            ++nearest;
        // The response stands above the first body, or there are no blocks; its owner stays -1.
        if (byStart.empty() || ranges[byStart[nearest]].start > responses[k])
            continue;
        const BlockRange& range = ranges[byStart[nearest]];
        // Being nearest is not enough: the block may have ended above the response. It owns the
        // response only if the index falls in its range; otherwise the owner stays -1 and the
        // response is treated as a stray one.
        if (static_cast<int>(k) >= range.first && static_cast<int>(k) < range.last)
            responseOwner[k] = byStart[nearest];
    }
}

// Reads a block's responses: each from after its marker's separator to the next line feed,
// trimmed.
std::vector<BrainAnalysis::Response> BrainAnalysis::CandidatesOf(int block) const
{
    std::vector<Response> candidates;
    // Works on the ranges from ReadBlocks, so a block that draws nothing gives an empty list.
    for (int k = ranges[block].first; k < ranges[block].last; ++k) {
        int at = responses[k];
        candidates.push_back({ LineOf(at), ColumnOf(at),
            std::string(BrainFormat::Trimmed(BrainFormat::ResponseText(text, at))) });
    }
    return candidates;
}

// Follows the order in which a line is answered: exact stimuli first, then the partial ones of the
// line's kind, then the else block. Blocks that were compared and did not match are collected in
// tried. The result points into blocks, so it must not be used after this object is gone.
BrainAnalysis::Explanation BrainAnalysis::Explain(std::string_view line) const
{
    Explanation result;
    // Respond reads the line as a C string.
    const BrainFormat::Line input(line.substr(0, line.find('\0')));
    // Set before the test for an empty brain, so callers can rely on it in each outcome.
    result.question = input.IsQuestion();
    if (text.size() <= 1) {
        result.report = "File is of zero length.";
        return result;
    }
    // There is one exact chain for statements and questions alike; the two kinds part only at the
    // partial stimuli.
    for (int b : exactChain) {
        if (input.Equals(blocks[b].stimulus)) {
            result.phase = Phase::Exact;
            result.block = &blocks[b];
            result.responses = CandidatesOf(b);
            return result;
        }
        result.tried.push_back(&blocks[b]);
    }
    // The first match in text order wins, not the longest. With the partial stimuli "cat" and then
    // "cats", the line "my cats" is answered by "cat".
    for (int b : result.question ? questionChain : partialChain) {
        if (input.Contains(blocks[b].stimulus)) {
            result.phase = Phase::Partial;
            result.block = &blocks[b];
            result.responses = CandidatesOf(b);
            return result;
        }
        result.tried.push_back(&blocks[b]);
    }
    // An index of -1 means that the brain has no else block of this kind. The result then holds a
    // report in place of a block, and tried still lists what was compared.
    int b = result.question ? questionElseBlock : elseBlock;
    if (b < 0) {
        result.report = "Else marker not found: "
            + std::string(result.question ? BrainScan::kElseQuestion : BrainScan::kElse);
        return result;
    }
    result.phase = Phase::Else;
    result.block = &blocks[b];
    result.responses = CandidatesOf(b);
    return result;
}

// Checks the text as a whole, apart from its markers: whether it is empty, cut at a NUL, has CRLF
// line endings or is longer than the old readers hold.
void BrainAnalysis::CheckText()
{
    if (text.size() <= 1)
        Add(0, Severity::Error, "empty-brain",
            "the brain is empty: every line gets the report \"File is of zero length.\" and no answer");
    if (cutAtNul)
        Add(static_cast<int>(text.size()) - 1, Severity::Warning, "nul-byte",
            "a NUL byte ends the brain here: nothing after it is ever read");

    int crlf = 0;
    int firstCr = -1;
    for (std::size_t k = 1; k < text.size(); ++k) {
        // A carriage return as the last byte of the file counts too, because the appended line
        // feed follows it.
        if (text[k] == '\n' && text[k - 1] == '\r') {
            // Only the first place is kept, so a file with 200 such lines gets one warning that
            // mentions 199 more.
            if (crlf++ == 0)
                firstCr = static_cast<int>(k - 1);
        }
    }
    if (crlf > 0) {
        std::string more = crlf > 1 ? " (and " + std::to_string(crlf - 1) + " more lines)" : "";
        Add(firstCr, Severity::Warning, "crlf",
            "CRLF line ending" + more
                + ": the carriage return becomes part of the name and the version; save the file with LF "
                  "line endings");
    }
    // Leaves out the appended line feed, which is not part of the file.
    std::size_t size = text.size() - 1;
    // The note stands at the first byte that no longer fits: offsets start at 0, so that is the
    // limit itself.
    if (size > kOldBrainLimit)
        Add(static_cast<int>(kOldBrainLimit), Severity::Note, "old-limits",
            "the brain is " + std::to_string(size) + " bytes; the original format's readers hold at most "
                + std::to_string(kOldBrainLimit) + " and stop here");
}

// Reads "n>>" and "v>>" as Load does: the first marker, a separator, the value up to the
// first line feed after the marker, untrimmed.
void BrainAnalysis::CheckHeader()
{
    struct HeaderLine {
        std::string_view marker;
        const char* what;
        std::string missing;
    };
    const HeaderLine lines[] = {
        { BrainScan::kName, "name",
            "no " + Q(BrainScan::kName) + " name line: loading reports "
                + Q("Name marker not found: " + std::string(BrainScan::kName)) },
        { BrainScan::kVersion, "version",
            "no " + Q(BrainScan::kVersion) + " version line: loading reports "
                + Q("Version marker not found: " + std::string(BrainScan::kVersion))
                + " and the empty version as not supported" },
    };
    for (const HeaderLine& header : lines) {
        // The value is a view into text. The pointer arithmetic for the fix below depends on that,
        // while value is a copy used for the messages.
        const BrainFormat::Header read = BrainFormat::ReadHeader(text, header.marker);
        const int at = read.at;
        if (at < 0) {
            Add(0, Severity::Error, "missing-header", header.missing);
            continue;
        }
        const std::string value(read.value);
        // The search goes on after the marker that was read, and each further one gets a warning
        // of its own. CheckMarkersInsideLines passes over these for that reason.
        for (int again = Find(text, header.marker, at + kMarkerLength); again >= 0;
             again = Find(text, header.marker, again + kMarkerLength))
            Add(again, Severity::Warning, "second-header",
                std::string("a second ") + Q(header.marker) + " is ignored: the " + header.what + " is "
                    + Quoted(value) + ", from " + Where(at),
                { PlaceOf(at, std::string("the ") + header.what + " line that is read") });
        // This byte exists even for a marker at the end of the file, since text ends in the
        // appended line feed.
        char separator = text[at + kMarkerLength];
        if (header.marker == BrainScan::kName) {
            if (separator != ' ' && separator != '\t' && separator != '\n')
                Add(at + kMarkerLength, Severity::Warning, "separator",
                    "no blank after " + Q(BrainScan::kName) + ": " + Quoted(std::string(1, separator))
                        + " is taken as the separator, so the name is " + Quoted(value));
            // A name can be anything, so the tests below concern the version alone.
            continue;
        }
        // The value is compared untrimmed, so "5" followed by a blank or a carriage return does
        // not pass.
        if (value == "5" || value == "5.1")
            continue;
        std::string why;
        // The order of the cases matters, the first that fits gives the reason. For "v>>5" the 5
        // is taken as the separator, the value is empty, and the message proposes "v>> 5". A
        // carriage return at the end is tested before blanks so that the message names the line
        // endings.
        if (value.empty() && separator >= '0' && separator <= '9')
            why = ": it is empty, because the character right after " + Q(BrainScan::kVersion)
                + " is its separator; write " + Q(std::string(BrainScan::kVersion) + " " + separator);
        else if (value.empty())
            why = ": it is empty";
        else if (value.back() == '\r')
            why = ": it ends in a carriage return (CRLF line endings); save the file with LF line endings";
        else if (z_blankBefore(value.data(), 0, static_cast<int>(value.size())) > 0)
            why = ": it ends in a blank";
        else if (z_blankAt(value.data(), 0, static_cast<int>(value.size())) > 0)
            why = ": it starts with a blank";
        else
            why = ": only \"5\" and \"5.1\" are";
        Add(at, Severity::Error, "unsupported-version",
            "version " + Quoted(value) + " is not supported" + why + "; loading reports "
                + Quoted("Brain scripting language version not supported: " + value));
        // The distance from the start of text turns the view back into an offset, which AddFix
        // needs.
        const int valueAt = static_cast<int>(read.value.data() - text.data());
        const int blanks = z_blankBefore(value.data(), 0, static_cast<int>(value.size()));
        // A fix is offered only when something other than blanks is left. For "5" and two blanks
        // the size is 3 and blanks is 2, so the fix removes two bytes from one byte into the
        // value.
        if (blanks > 0 && blanks < static_cast<int>(value.size()))
            AddFix(valueAt + static_cast<int>(value.size()) - blanks, blanks, "",
                "Remove the blank after the version");
    }
    // An empty brain has been reported as such, and warnings about missing else blocks would add
    // nothing.
    if (text.size() <= 1)
        return;
    // The missing block's fix goes at the end of the file, on a line of its own.
    const int fileEnd = static_cast<int>(text.size()) - 1;
    // fileEnd is the offset of the appended line feed. When the file itself does not end in a line
    // break, the inserted text brings one, or its head marker would land at the end of the last
    // line.
    const std::string lineBreak = fileEnd > 0 && text[fileEnd - 1] != '\n' ? "\n" : "";
    // ReadBlocks leaves -1 here when ReadHeads found no else head of this kind.
    if (elseBlock < 0) {
        Add(0, Severity::Error, "missing-else",
            "no " + Q(BrainScan::kElse)
                + " block: a statement that matches no stimulus gets no answer and the report "
                + Q("Else marker not found: " + std::string(BrainScan::kElse)));
        AddFix(
            fileEnd, 0, lineBreak + EmptyBlock(BrainScan::kElse), "Add an " + Q(BrainScan::kElse) + " block");
    }
    if (questionElseBlock < 0) {
        Add(0, Severity::Error, "missing-else",
            "no " + Q(BrainScan::kElseQuestion)
                + " block: a question that matches no stimulus gets no answer and the report "
                + Q("Else marker not found: " + std::string(BrainScan::kElseQuestion)));
        AddFix(fileEnd, 0, lineBreak + EmptyBlock(BrainScan::kElseQuestion),
            "Add an " + Q(BrainScan::kElseQuestion) + " block");
    }
}

// Looks first at each head and its separator, then for stimuli that can never answer because an
// earlier one takes their lines.
void BrainAnalysis::CheckStimuli()
{
    // Goes through heads instead of blocks, because a head without a stimulus has no block and
    // would be missed.
    for (const Head& head : heads) {
        if (IsElseMarker(head.marker))
            continue;
        if (!head.hasStimulus) {
            Add(head.at, Severity::Warning, "head-at-end",
                Q(head.marker) + " ends the file: it has no stimulus, and the search for " + Q(head.marker)
                    + " heads stops here");
            continue;
        }
        char separator = text[head.at + kMarkerLength];
        // The separator is one byte of whatever kind. When it is the line feed, the value begins
        // on the next line, which gets a warning of its own here.
        if (separator == '\n')
            Add(head.at, Severity::Warning, "value-on-next-line",
                "nothing follows " + Q(head.marker) + " on its line: the next line is read as its stimulus");
        else if (separator != ' ' && separator != '\t')
            Add(head.at + kMarkerLength, Severity::Warning, "separator",
                "no blank after " + Q(head.marker) + ": " + SeparatorTaken(separator)
                    + " is taken as the separator and is not part of the stimulus");
        // Copies, because Trimmed moves them and the head must keep its untrimmed range.
        int first = head.valueStart;
        int end = head.valueEnd;
        Trimmed(text, first, end);
        CheckEncodingAtEnds(first, end, "stimulus", separator);
        // Measured after trimming, so blanks around the stimulus do not count towards the limit.
        if (static_cast<std::size_t>(end - first) > kOldStimulusLimit)
            Add(head.at, Severity::Note, "old-limits",
                "the stimulus is " + std::to_string(end - first)
                    + " characters; the original format's readers hold at most "
                    + std::to_string(kOldStimulusLimit));
    }

    std::map<std::string, int> exact; // folded stimulus -> block
    for (int b : exactChain) {
        // emplace keeps the earliest block for a stimulus, so a third copy is also reported
        // against the first, the one that answers.
        auto [it, isNew] = exact.emplace(ranges[b].folded, b);
        if (!isNew)
            diagnostics.push_back({ blocks[b].line, blocks[b].column, Severity::Warning,
                "never used: the exact stimulus " + Quoted(blocks[b].stimulus)
                    + " is the same as the one at line " + std::to_string(blocks[it->second].line)
                    + " (case and blanks at the ends do not count)",
                "shadowed",
                { { blocks[it->second].line, blocks[it->second].column,
                    "the same stimulus, which answers first" } } });
    }
    // Statements and questions use separate chains, so a partial stimulus can only be shadowed by
    // an earlier one of its own kind.
    for (const std::vector<int>* chain : { &partialChain, &questionChain }) {
        const bool questions = chain == &questionChain;
        // The first of chain[0..j) whose folded stimulus occurs in chain[j]'s, or j for none.
        // Long chains of short stimuli look up every piece of chain[j] among the earlier ones
        // instead of trying each earlier one, so thousands of partial stimuli check at once.
        std::unordered_map<std::string_view, std::size_t> earliest;
        std::size_t indexed = 0;
        auto firstContained = [&](std::size_t j) {
            const std::string& folded = ranges[(*chain)[j]].folded;
            // A stimulus of n bytes has n * (n + 1) / 2 pieces. With 10 bytes that is 55, so up to
            // 55 earlier stimuli are tried one by one, and from 56 on looking up the pieces takes
            // fewer steps.
            if (j <= folded.size() * (folded.size() + 1) / 2) {
                for (std::size_t i = 0; i < j; ++i) {
                    const std::string& inner = ranges[(*chain)[i]].folded;
                    // An empty stimulus must be left out: find would report it inside each text,
                    // although it matches no line. The "?" case holds for questions even when the
                    // later stimulus has no "?" in it.
                    if (!inner.empty()
                        && (folded.find(inner) != std::string::npos || (questions && inner == "?")))
                        return i;
                }
                return j;
            }
            // The index is extended from call to call and relies on j growing: it must hold
            // nothing at or after j. emplace keeps the earliest index of equal stimuli, and the
            // keys are views of strings in ranges, which do not change meanwhile.
            for (; indexed < j; ++indexed)
                earliest.emplace(ranges[(*chain)[indexed]].folded, indexed);
            std::size_t found = j;
            // A question ends in "?", so a question stimulus "?" is in every question.
            if (questions) {
                auto it = earliest.find("?");
                if (it != earliest.end())
                    found = it->second;
            }
            // Goes through all the pieces without stopping at the first hit, because the smallest
            // index is wanted and any piece may have it. Pieces have at least one byte, so empty
            // stimuli in the index are never hit.
            for (std::size_t first = 0; first < folded.size(); ++first) {
                for (std::size_t length = 1; first + length <= folded.size(); ++length) {
                    auto it = earliest.find(std::string_view(folded).substr(first, length));
                    if (it != earliest.end() && it->second < found)
                        found = it->second;
                }
            }
            return found;
        };
        for (std::size_t j = 0; j < chain->size(); ++j) {
            const Block& later = blocks[(*chain)[j]];
            const std::string& folded = ranges[(*chain)[j]].folded;
            // Reported here and not compared further; such a stimulus neither answers nor takes
            // lines from others.
            if (folded.empty()) {
                diagnostics.push_back({ later.line, later.column, Severity::Warning,
                    "never answers: an empty partial stimulus matches no line", "empty-partial" });
                continue;
            }
            std::size_t i = firstContained(j);
            // With "dog" before "my dog house", each line that contains the second also contains
            // the first, so the second never gets a turn. In the other order both can answer and
            // nothing is reported.
            if (i < j) {
                const Block& earlier = blocks[(*chain)[i]];
                std::string why = ranges[(*chain)[i]].folded == "?"
                    ? "every question contains \"?\", the earlier question partial stimulus at line "
                        + std::to_string(earlier.line) + ", which wins"
                    : "every line that contains " + Quoted(later.stimulus) + " also contains "
                        + Quoted(earlier.stimulus) + ", the earlier partial stimulus at line "
                        + std::to_string(earlier.line) + ", which wins";
                diagnostics.push_back({ later.line, later.column, Severity::Warning, "never answers: " + why,
                    "shadowed", { { earlier.line, earlier.column, "the earlier stimulus that wins" } } });
            }
        }
    }
}

// Checks where each block ends and how many responses it draws, in particular whether it runs past
// its own part of the text into the next block.
void BrainAnalysis::CheckBlocks()
{
    // The heads an author sees: those the interpreter reads, and head markers that start a line.
    std::vector<int> authorHeads;
    for (const Head& head : heads)
        authorHeads.push_back(head.at);
    for (std::string_view marker : BrainFormat::kHeadMarkers) {
        BrainScan::MarkerSearch search(text, marker);
        // Adds head markers at line starts that the interpreter passed over, for example a second
        // else head. Markers inside a line are not taken unless they were read as heads.
        for (int at = search.Next(0); at >= 0; at = search.Next(at + 1)) {
            if (StartsLine(at))
                authorHeads.push_back(at);
        }
    }
    std::sort(authorHeads.begin(), authorHeads.end());
    // Heads that start a line were added by both loops, so duplicates are removed; unique needs
    // the sorted order for that.
    authorHeads.erase(std::unique(authorHeads.begin(), authorHeads.end()), authorHeads.end());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        const BlockRange& range = ranges[b];
        auto add
            = [&](Severity severity, const char* name, std::string message, std::vector<Place> related = {}) {
                  diagnostics.push_back(
                      { block.line, block.column, severity, std::move(message), name, std::move(related) });
              };
        // Everything below uses the offset of the end marker, so a block without one stops here.
        if (range.end < 0) {
            add(Severity::Warning, "unterminated-block",
                "no " + Q(BrainScan::kEnd)
                    + " after this head: the block counts no response and answers with nothing");
            continue;
        }
        const int own = heads[range.head].at;
        // For a stimulus block the search starts after its head. An else block starts at its own
        // head, which is then the first one found and has to be stepped over.
        auto after = std::lower_bound(authorHeads.begin(), authorHeads.end(), range.start);
        if (after != authorHeads.end() && *after == own)
            ++after;
        // -1 stands for no other head before the end marker, the normal case.
        int next = after != authorHeads.end() && *after < range.end ? *after : -1;
        const int count = range.last - range.first;
        int before = count;
        if (next >= 0)
            before = static_cast<int>(
                         std::lower_bound(responses.begin(), responses.end(), next) - responses.begin())
                - range.first;
        // The difference counts from the block's first drawn response and can fall outside its
        // range, so it is limited to 0 up to count.
        before = std::max(0, std::min(before, count));
        // Only a block that draws what follows the next head runs on in effect.
        if (count > before) {
            add(Severity::Warning, "runs-on",
                "no " + Q(BrainScan::kEnd) + " before the next head at line " + std::to_string(LineOf(next))
                    + ": this block runs on to the " + Q(BrainScan::kEnd) + " at line "
                    + std::to_string(LineOf(range.end))
                    + (before == 0
                            ? " and takes the responses after line " + std::to_string(LineOf(next))
                                + " as its own"
                            : " and also draws the responses after line " + std::to_string(LineOf(next))),
                { { LineOf(next), ColumnOf(next), "the next head" },
                    { LineOf(range.end), ColumnOf(range.end),
                        "the " + Q(BrainScan::kEnd) + " that ends the block" } });
        } else if (count == 0) {
            add(Severity::Warning, "no-response",
                "no response before its " + Q(BrainScan::kEnd) + " at line "
                    + std::to_string(LineOf(range.end)) + ": the block answers with nothing",
                { { LineOf(range.end), ColumnOf(range.end), "its " + Q(BrainScan::kEnd) } });
        }
        if (static_cast<std::size_t>(count) > kOldResponsesPerBlock)
            add(Severity::Note, "old-limits",
                "the block has " + std::to_string(count)
                    + " responses; the original format's readers hold at most "
                    + std::to_string(kOldResponsesPerBlock));
    }
}

// Checks each response that a block draws: its separator, its length, its directives and its word
// items.
void BrainAnalysis::CheckResponses()
{
    int previousLine = -1;
    for (std::size_t k = 0; k < responses.size(); ++k) {
        // Responses outside any block are left to CheckMarkersInsideLines and CheckStrayResponse.
        if (responseOwner[k] < 0)
            continue;
        const int at = responses[k];
        int line = LineOf(at);
        // Responses come in ascending order, so comparing with the line before is enough. The
        // warning stands at the second and later ones of a line, not at the first.
        if (line == previousLine)
            Add(at, Severity::Warning, "several-responses",
                "several " + Q(BrainScan::kResponse)
                    + " on one line: each is a response of its own, and the one before runs on to the end of "
                      "the line");
        previousLine = line;

        char separator = text[at + kMarkerLength];
        if (separator == '\n')
            Add(at, Severity::Warning, "value-on-next-line",
                "nothing follows " + Q(BrainScan::kResponse)
                    + " on its line: the next line is read as this response");
        else if (separator != ' ' && separator != '\t')
            Add(at + kMarkerLength, Severity::Warning, "separator",
                "no blank after " + Q(BrainScan::kResponse) + ": " + SeparatorTaken(separator)
                    + " is taken as the separator and is not part of the response");

        // Points past the marker and its separator. When the separator is a line feed this is the
        // start of the next line, and the line feed found below is the one that ends that line.
        int valueStart = at + kValueOffset;
        int lineEnd = FindLineFeed(text, valueStart);
        // Happens when the separator is the last byte of the text. The range then becomes empty
        // instead of reaching past the end.
        if (lineEnd < 0)
            lineEnd = static_cast<int>(text.size());
        valueStart = std::min(valueStart, lineEnd);
        int first = valueStart;
        int end = lineEnd;
        Trimmed(text, first, end);
        CheckEncodingAtEnds(first, end, "response", separator);
        // Unlike a stimulus, a response is measured before trimming, so blanks at its ends count.
        if (static_cast<std::size_t>(lineEnd - valueStart) > kOldResponseLimit)
            Add(at, Severity::Note, "old-limits",
                "the response is " + std::to_string(lineEnd - valueStart)
                    + " characters; the original format's readers hold at most "
                    + std::to_string(kOldResponseLimit));

        // The directives, on the response as AnalyzeOutput receives it.
        std::string response = text.substr(first, end - first);
        // The first occurrence counts wherever it stands, even inside a word; the number behind it
        // is the one the response uses.
        std::size_t words = response.find(BrainFormat::kWordItem);
        for (std::string_view directive : kDirectives) {
            std::size_t pos = response.find(directive);
            if (pos == std::string::npos)
                continue;
            // Tested before the position, because a word item disables a directive even at the
            // very start of the response.
            if (words != std::string::npos)
                Add(first + static_cast<int>(pos), Severity::Warning, "directive-as-text",
                    Q(directive) + " does nothing in a response that holds " + Q(BrainFormat::kWordItem)
                        + ": the answer is rebuilt with a leading blank, so it is shown as text");
            else if (pos > 0)
                Add(first + static_cast<int>(pos), Severity::Warning, "directive-as-text",
                    Q(directive)
                        + " does nothing here: it is read only at the very start of a response, so it is "
                          "shown as text");
            else if (directive == BrainFormat::kShell) {
                // Reached only with the directive at position 0, so the command is what follows it
                // up to the end of the response, without the blanks around it.
                int commandStart = first + static_cast<int>(BrainFormat::kShell.size());
                int commandEnd = end;
                Trimmed(text, commandStart, commandEnd);
                Add(first, Severity::Note, "shell-command",
                    "the brain runs the shell command "
                        + Quoted(text.substr(commandStart, commandEnd - commandStart))
                        + " when this response is drawn");
            }
        }
        if (words == std::string::npos)
            continue;
        const std::size_t numberAt = words + BrainFormat::kWordItem.size();
        // The NUL stands for no character and fails the digit test like any other wrong one.
        char number = numberAt < response.size() ? response[numberAt] : '\0';
        // Words are counted from 1, so a 0 is no usable number.
        bool usable = number >= '1' && number <= '9';
        if (!usable)
            Add(first + static_cast<int>(words), Severity::Warning, "word-number",
                "no word number after " + Q(BrainFormat::kWordItem) + " (a digit from 1 to 9): every "
                    + Q(BrainFormat::kWordItem) + " word of this response becomes nothing");
        // The items of the response, split at spaces only, as the itemizer splits them.
        for (std::size_t k = 0; k < response.size();) {
            if (response[k] == ' ') {
                ++k;
                continue;
            }
            std::size_t itemEnd = response.find(' ', k);
            if (itemEnd == std::string::npos)
                itemEnd = response.size();
            std::string item = response.substr(k, itemEnd - k);
            int where = first + static_cast<int>(k);
            const std::size_t itemNumberAt = BrainFormat::kWordItem.size();
            // In "tell @@2me now" the item "@@2me" starts with the word item and the number is 2.
            // Three characters are kept and the rest, "me", is reported as dropped. In "x@@2" the
            // word item stands inside and the other branch reports it.
            if (item.compare(0, itemNumberAt, BrainFormat::kWordItem) == 0) {
                char digit = item.size() > itemNumberAt ? item[itemNumberAt] : '\0';
                // For "@@1 and @@2" the second item is reported: it gives word 1, the number set
                // by the first. A digit of 0 after a usable number is reported as well.
                if (usable && digit >= '0' && digit <= '9' && digit != number)
                    Add(where, Severity::Warning, "word-number",
                        Quoted(item.substr(0, itemNumberAt + 1)) + " gives word " + std::string(1, number)
                            + ": only the first " + Q(BrainFormat::kWordItem)
                            + " of a response sets the word number");
                // The digit belongs to the item only when there is one; otherwise what follows the
                // word item directly is already the dropped part.
                std::size_t kept = digit >= '0' && digit <= '9' ? itemNumberAt + 1 : itemNumberAt;
                if (usable && item.size() > kept)
                    Add(where + static_cast<int>(kept), Severity::Warning, "word-dropped",
                        "the rest of this word, " + Quoted(item.substr(kept)) + ", is dropped: the whole "
                            + Q(BrainFormat::kWordItem) + " word is replaced");
            } else if (item.find(BrainFormat::kWordItem) != std::string::npos) {
                Add(where + static_cast<int>(item.find(BrainFormat::kWordItem)), Severity::Warning,
                    "word-inside",
                    Q(BrainFormat::kWordItem)
                        + " inside a word is not replaced: it is read only at the start of a word");
            }
            k = itemEnd;
        }
    }
}

// Reports markers that stand in the middle of a line, each with what the interpreter makes of it,
// along with second else heads and responses that no block draws.
void BrainAnalysis::CheckMarkersInsideLines()
{
    std::map<int, int> headBlock; // head offset -> block
    // Heads without a block are missing from this map, and so are markers that were never read as
    // heads.
    for (std::size_t b = 0; b < ranges.size(); ++b)
        headBlock[heads[ranges[b].head].at] = static_cast<int>(b);

    for (std::string_view marker : kMarkers) {
        BrainScan::MarkerSearch search(text, marker);
        const int first = search.Next(0);
        for (int at = first; at >= 0; at = search.Next(at + 1)) {
            // Only the first name, version and else marker of a kind is read; the others get
            // a warning of their own.
            bool onlyFirst
                = marker == BrainScan::kName || marker == BrainScan::kVersion || IsElseMarker(marker);
            if (onlyFirst && at != first) {
                if (IsElseMarker(marker))
                    Add(at, Severity::Warning, "second-else",
                        "a second " + Q(marker) + " is never read: only the first, at line "
                            + std::to_string(LineOf(first)) + ", answers",
                        { PlaceOf(first, "the " + Q(marker) + " block that answers") });
                // A second name or version is passed over without a word here, because CheckHeader
                // has reported it.
                continue;
            }
            if (StartsLine(at)) {
                // A marker at the start of a line is where it belongs, so only a response that no
                // block draws needs a warning.
                if (marker == BrainScan::kResponse && OwnerOfResponse(at) < 0)
                    CheckStrayResponse(at);
                continue;
            }
            std::string readAs;
            if (marker == BrainScan::kName || marker == BrainScan::kVersion) {
                int lineEnd = FindLineFeed(text, at);
                // The test covers a marker directly before the line feed, where the value would
                // start beyond the end of the line.
                std::string value = at + kValueOffset <= lineEnd
                    ? text.substr(at + kValueOffset, lineEnd - at - kValueOffset)
                    : "";
                readAs = std::string("read as the ") + (marker == BrainScan::kName ? "name" : "version")
                    + " line: the value is " + Quoted(value);
            } else if (IsHeadMarker(marker)) {
                auto it = headBlock.find(at);
                if (it != headBlock.end()) {
                    readAs = std::string("read as the head of ") + HeadDescription(marker);
                    if (!IsElseMarker(marker))
                        readAs += " for " + Quoted(blocks[it->second].stimulus);
                } else {
                    // The search for this kind of head went on after the stimulus holding it.
                    auto holder = std::find_if(heads.rbegin(), heads.rend(),
                        [&](const Head& head) { return head.marker == marker && head.at < at; });
                    readAs = "not read as a head here, being inside the stimulus of the " + Q(marker)
                        + " at line "
                        + std::to_string(holder != heads.rend() ? LineOf(holder->at) : LineOf(at));
                }
            } else if (marker == BrainScan::kResponse) {
                // An earlier "r>>" of a block on the line already says so.
                int owner = OwnerOfResponse(at);
                int lineStart = lineStarts[LineOf(at) - 1];
                int before = Find(text, BrainScan::kResponse, lineStart);
                if (owner >= 0 && before >= 0 && before < at)
                    continue;
                readAs = owner >= 0
                    ? "read as a response of the block at line " + std::to_string(blocks[owner].line)
                    : "read as a response marker, but it stands in no block, so nothing draws it";
            } else {
                // endOwner knows the topmost block for each end marker that ends one. An end
                // marker that comes after a block has already ended is not in it.
                auto ended = endOwner.find(at);
                readAs = ended != endOwner.end()
                    ? "read as the end of the block at line " + std::to_string(blocks[ended->second].line)
                    : "read as an end marker, but it ends no block";
            }
            Add(at, Severity::Warning, "marker-inside-line",
                Q(marker) + " inside a line is still a marker: it is " + readAs);
        }
    }
}

// Lines that start with what is nearly a marker: a letter of a marker in either case, then
// ">" and "?" with a blank or a ">" too few or too many or the "?" on the wrong side; "<<"
// or "<<<<"; and a directive in capitals at the start of a response. Each is read as
// something else (a remark, text), which the author did not mean.
void BrainAnalysis::CheckMarkerTypos()
{
    // A line that is the value of a marker ending the line before is a value, not a head.
    std::vector<bool> isValue(lineStarts.size(), false);
    for (std::string_view marker : kMarkers) {
        if (marker == BrainScan::kEnd || IsElseMarker(marker))
            continue; // these take no value
        BrainScan::MarkerSearch search(text, marker);
        for (int at = search.Next(0); at >= 0; at = search.Next(at + 1)) {
            // LineOf counts from 1 while isValue is indexed from 0, so LineOf(at) is the index of
            // the line after the marker. The size test leaves out a marker on the last line, which
            // has none after it.
            if (text[at + kMarkerLength] == '\n' && static_cast<std::size_t>(LineOf(at)) < lineStarts.size())
                isValue[static_cast<std::size_t>(LineOf(at))] = true;
        }
    }
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    for (std::size_t l = 0; l < lineStarts.size(); ++l) {
        if (isValue[l])
            continue;
        int p = lineStarts[l];
        // The byte order mark would otherwise hide the first character of the first line from the
        // tests below.
        if (l == 0 && OpensWithByteOrderMark(text))
            p = static_cast<int>(kByteOrderMark.size());
        while (p < static_cast<int>(text.size()) && isBlank(text[p]))
            ++p;
        const int size = static_cast<int>(text.size());
        if (p >= size)
            continue;
        bool real = false;
        for (std::string_view marker : kMarkers)
            real = real || text.compare(static_cast<std::size_t>(p), marker.size(), marker) == 0;
        const char c = text[p];
        // The end marker is a run of its one character, so a run one short or longer is a typo.
        const int endLength = static_cast<int>(BrainScan::kEnd.size());
        const char endCharacter = BrainScan::kEnd[0];
        // A run such as "<<<<" begins with a real end marker, but must not be passed over here,
        // since the run is examined further down. Other real markers are done.
        if (real && !(c == endCharacter && p + endLength < size && text[p + endLength] == endCharacter))
            continue;
        if (c == endCharacter) {
            int n = 0;
            while (p + n < size && text[p + n] == endCharacter)
                ++n;
            const bool oneShort = n == endLength - 1;
            // Two characters are one too few and four or more are too many. A single one is taken
            // for ordinary text and not reported.
            if (oneShort || n > endLength) {
                const std::string typed = Quoted(std::string(static_cast<std::size_t>(n), endCharacter));
                Add(p, Severity::Warning, "marker-typo",
                    oneShort ? typed + " is not an end marker: did you mean " + Q(BrainScan::kEnd)
                            + "? The line is read as a remark, so the block does not end here"
                             : typed + " is read as the end marker " + Q(BrainScan::kEnd)
                            + " and a remark after it: did you mean " + Q(BrainScan::kEnd) + "?");
                // Replaces the whole run, so it serves for both too few and too many.
                AddFix(p, n, std::string(BrainScan::kEnd), "Write " + Q(BrainScan::kEnd));
                // The block it was meant to end, the nearest above: its head says it runs on,
                // and that is said after this.
                int meant = -1;
                // Only a run that is too short fails to end a block. Among blocks with a head
                // above it that have no end or end further down, the one with the greatest head
                // offset is the nearest.
                for (std::size_t b = 0; b < ranges.size(); ++b) {
                    const int at = heads[ranges[b].head].at;
                    if (oneShort && at < p && (ranges[b].end < 0 || ranges[b].end > p)
                        && (meant < 0 || at > heads[ranges[meant].head].at))
                        meant = static_cast<int>(b);
                }
                if (meant >= 0)
                    causeOf[diagnostics.size() - 1] = { blocks[meant].line, blocks[meant].column };
            }
            continue;
        }
        // Folding lets a marker in capitals count as a typo: "R>> hi" is no real marker, but its
        // folded letter leads to "r>>".
        const char lower = BrainFormat::Fold(c);
        if (MarkerNear(lower, false).empty())
            continue;
        // After the letter, at most this many arrows, question marks and blanks between them.
        constexpr int kLongestTail = 6;
        int j = p + 1;
        bool arrow = false, question = false;
        while (j < size && j - p <= kLongestTail) {
            if (text[j] == '>' || text[j] == '?') {
                arrow = arrow || text[j] == '>';
                question = question || text[j] == '?';
                ++j;
                continue;
            }
            // Blanks are taken in only when another arrow or question mark follows them. In "r >
            // hello" the typed part is "r >", and the blank before "hello" stays out of it and so
            // is not replaced by the fix.
            int k = j;
            while (k < size && isBlank(text[k]))
                ++k;
            if (k > j && k < size && (text[k] == '>' || text[k] == '?')) {
                j = k;
                continue;
            }
            break;
        }
        // Without an arrow the line is ordinary text, such as a remark that starts with one of
        // these letters.
        if (!arrow)
            continue;
        const std::string typed = text.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(j - p));
        const std::string meant(MarkerNear(lower, question));
        std::string readAs;
        // The letters named here are not those of stimulus heads; the default covers the heads
        // that are left.
        switch (lower) {
        case 'r':
            readAs = "this response is never drawn";
            break;
        case 'n':
            readAs = "the name is not read from it";
            break;
        case 'v':
            readAs = "the version is not read from it";
            break;
        case 'e':
            readAs = "no else block starts here";
            break;
        default:
            readAs = "no block starts here, and the responses below it are not its own";
        }
        Add(p, Severity::Warning, "marker-typo",
            Quoted(typed) + " is not a marker: did you mean " + Quoted(meant)
                + "? The line is read as a remark, so " + readAs);
        // Attaches to the diagnostic just added and replaces exactly the typed part, so the rest
        // of the line stays as it is.
        AddFix(p, j - p, meant, "Write " + Quoted(meant));
    }

    // A directive in capitals is text.
    for (std::size_t k = 0; k < responses.size(); ++k) {
        if (responseOwner[k] < 0)
            continue;
        int first = responses[k] + kValueOffset;
        int end = FindLineFeed(text, first);
        if (end < 0)
            end = static_cast<int>(text.size());
        // Keeps the range from running backwards when the marker and its separator end the text.
        first = std::min(first, end);
        Trimmed(text, first, end);
        for (std::string_view directive : kDirectives) {
            const std::string start = text.substr(static_cast<std::size_t>(first), directive.size());
            // Passes over a directive that is already written correctly and any text that differs
            // in more than case.
            if (start.size() < directive.size() || start == directive || Folded(start) != directive)
                continue;
            Add(first, Severity::Warning, "directive-typo",
                Quoted(start) + " is shown as text: directives are written in lower case; did you mean "
                    + Q(directive) + "?");
            AddFix(
                first, static_cast<int>(directive.size()), std::string(directive), "Write " + Q(directive));
        }
    }
}

// What a block's responses can never give: a word beyond an exact stimulus's words, a
// question mark a statement partial cannot end on, a box with nothing in it.
void BrainAnalysis::CheckEchoes()
{
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        const Head& head = heads[ranges[b].head];
        if (block.marker == BrainScan::kPartial && !block.stimulus.empty() && block.stimulus.back() == '?') {
            diagnostics.push_back({ block.line, block.column, Severity::Warning,
                "the stimulus ends in \"?\", but " + Q(BrainScan::kPartial)
                    + " answers statements, which do not: it matches only a statement with the \"?\" inside "
                      "it; did you mean "
                    + Q(BrainScan::kPartialQuestion) + "?",
                "statement-partial-question" });
            // Replaces the marker alone; the stimulus and its "?" stay.
            AddFix(head.at, kMarkerLength, std::string(BrainScan::kPartialQuestion),
                "Write " + Q(BrainScan::kPartialQuestion));
        }
        // The words an exact block's line has are its stimulus's, split at spaces as the
        // itemizer splits the line.
        int words = 0;
        // Counts the places where a word starts: a character that is no space, at the start or
        // after a space. "how are you" gives 3, and several spaces in a row do not add words.
        for (std::size_t k = 0; k < block.stimulus.size(); ++k)
            if (block.stimulus[k] != ' ' && (k == 0 || block.stimulus[k - 1] == ' '))
                ++words;
        for (int r = ranges[b].first; r < ranges[b].last; ++r) {
            const int at = responses[static_cast<std::size_t>(r)];
            std::string response(BrainFormat::Trimmed(BrainFormat::ResponseText(text, at)));
            // Taken from the view into text and not from the copy above, since only the view's
            // address gives an offset.
            const int first = static_cast<int>(
                BrainFormat::Trimmed(BrainFormat::ResponseText(text, at)).data() - text.data());
            if (response == BrainFormat::kBox)
                Add(first, Severity::Warning, "empty-box",
                    Q(BrainFormat::kBox) + " with no text after it shows an empty box");
            const std::size_t item = response.find(BrainFormat::kWordItem);
            // Only an exact stimulus fixes the number of words in the line. A line that matches a
            // partial stimulus can have more words than the stimulus does.
            if (block.marker != BrainScan::kExact || item == std::string::npos)
                continue;
            const std::size_t digitAt = item + BrainFormat::kWordItem.size();
            const char digit = digitAt < response.size() ? response[digitAt] : '\0';
            // With the stimulus "hello there" there are 2 words, so "@@3" is reported and "@@2" is
            // not. The first word item alone is examined, because it sets the number for the whole
            // response.
            if (digit >= '1' && digit <= '9' && digit - '0' > words)
                Add(first + static_cast<int>(item), Severity::Warning, "echo-beyond-words",
                    Quoted(response.substr(item, BrainFormat::kWordItem.size() + 1)) // "@@" and its digit
                        + " is always empty here: the block answers only the line " + Quoted(block.stimulus)
                        + ", which has " + std::to_string(words) + (words == 1 ? " word" : " words"));
        }
    }
}

// A response no block counts, after an end marker or before any head: what the author
// wrote there is never drawn. After a head that is not read, or that never ends, the
// head's own warning has said so already.
void BrainAnalysis::CheckStrayResponse(int at)
{
    // Becomes the offset of the nearest head marker above the response, whether or not the
    // interpreter reads it as a head.
    int lastHead = -1;
    for (std::string_view head : BrainFormat::kHeadMarkers) {
        std::size_t found = text.rfind(head, static_cast<std::size_t>(at));
        if (found != std::string::npos)
            lastHead = std::max(lastHead, static_cast<int>(found));
    }
    auto end = std::lower_bound(ends.begin(), ends.end(), at);
    // ends is ascending, so the entry before the first one at or after the response is the nearest
    // end marker above it; -1 means there is none.
    int lastEnd = end == ends.begin() ? -1 : *std::prev(end);
    // With a head at 0, an end at 30 and the response at 40, lastEnd is greater than lastHead and
    // the response is reported as standing after a block. When the head is the nearer of the two,
    // nothing is added.
    if (lastHead < 0)
        Add(at, Severity::Warning, "stray-response",
            "this response stands before any block, so nothing draws it");
    else if (lastEnd > lastHead)
        Add(at, Severity::Warning, "stray-response",
            "this response stands in no block, so nothing draws it: the block before it ended at the "
                + Q(BrainScan::kEnd) + " at " + Where(lastEnd),
            { PlaceOf(lastEnd, "the " + Q(BrainScan::kEnd) + " that ended the block before") });
}

// A stimulus or response that starts or ends with a byte that is no UTF-8 comes from a file
// saved in another encoding: every display shows such a byte as a replacement character.
// separator is the byte after the marker: when it is no blank, the separator's warning tells
// of the character cut at the start, and only the end is checked.
void BrainAnalysis::CheckEncodingAtEnds(int first, int end, const char* what, char separator)
{
    // A line feed counts as a blank here: the value then starts whole on the next line.
    const bool separatorWasBlank = separator == '\n' || separator == ' ' || separator == '\t';
    bool atEnd = false;
    int stray = StrayByteAtAnEnd(text, first, end, atEnd);
    // If "état" in UTF-8 follows a marker directly, the first byte of the "é" is taken as the
    // separator and the value starts with its second byte. That is not a sign of another encoding,
    // so a stray byte at the start is ignored in this case.
    if (stray < 0 || (!atEnd && !separatorWasBlank))
        return;
    Add(stray, Severity::Warning, "encoding",
        std::string("the ") + what + (atEnd ? " ends in" : " starts with") + " byte " + HexByte(text[stray])
            + ", which is not UTF-8: the file is probably in another encoding, such as Latin-1 or "
              "Windows-1252, and "
              "the byte shows as a replacement character; save the file as UTF-8 (in an editor: Save As with "
              "the "
              "encoding UTF-8; in a shell: iconv -f LATIN1 -t UTF-8 FILE > NEW.brn)");
}

// Gives the index of the block that draws the response at this offset, or -1 both for a response
// in no block and for an offset where no response marker was recorded.
int BrainAnalysis::OwnerOfResponse(int at) const
{
    auto counted = std::lower_bound(responses.begin(), responses.end(), at);
    return counted != responses.end() && *counted == at ? responseOwner[counted - responses.begin()] : -1;
}

// Turns the offset into a line and a column at once, so it needs lineStarts to be complete. The
// end column is left to the constructor, which sets it after sorting.
void BrainAnalysis::Add(
    int offset, Severity severity, const char* name, std::string message, std::vector<Place> related)
{
    diagnostics.push_back(
        { LineOf(offset), ColumnOf(offset), severity, std::move(message), name, std::move(related) });
}

// Adds a fix to the last diagnostic in the list, so it must directly follow the Add or push_back
// it belongs to. The length is in bytes of the text to replace; 0 makes it an insertion.
void BrainAnalysis::AddFix(int offset, int length, std::string text, std::string title)
{
    diagnostics.back().fixes.push_back(
        { LineOf(offset), ColumnOf(offset), length, std::move(text), std::move(title) });
}

BrainAnalysis::Place BrainAnalysis::PlaceOf(int offset, std::string text) const
{
    return { LineOf(offset), ColumnOf(offset), std::move(text) };
}

int BrainAnalysis::LineOf(int offset) const
{
    return static_cast<int>(
        std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
}

int BrainAnalysis::ColumnOf(int offset) const
{
    return offset - lineStarts[LineOf(offset) - 1] + 1;
}

// Only blanks stand before the offset on its line (and a byte order mark before the first).
bool BrainAnalysis::StartsLine(int offset) const
{
    int k = lineStarts[LineOf(offset) - 1];
    const int mark = static_cast<int>(kByteOrderMark.size());
    // The mark is skipped only for an offset behind it; the loop would otherwise meet its bytes as
    // text and deny that the first marker starts its line.
    if (k == 0 && offset >= mark && OpensWithByteOrderMark(text))
        k = mark;
    for (; k < offset; ++k) {
        if (text[k] != ' ' && text[k] != '\t')
            return false;
    }
    return true;
}

std::string BrainAnalysis::Where(int offset) const
{
    return "line " + std::to_string(LineOf(offset));
}
