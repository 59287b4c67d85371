#include "interpreter/BrainScan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

// The same cases run again against the scans this processor would not pick, each in an
// executable of its own under its own suite name.
#ifndef VURL_SCAN_SUITE
#define VURL_SCAN_SUITE BrainScan
#endif

namespace {

using namespace std::string_literals;

TEST(VURL_SCAN_SUITE, FindsTheFirstMarkerAtOrAfterFrom)
{
    struct Row {
        const char* name;
        std::string text;
        std::string_view marker;
        int from;
        int expected;
    };
    const Row rows[] = {
        { "at the start", "s>> hi\n", BrainScan::kExact, 0, 0 },
        { "inside another line", "r>> say s>> this\n", BrainScan::kExact, 0, 8 },
        { "the last three characters", "abc e?>", BrainScan::kElseQuestion, 0, 4 },
        { "overlapping the end is none", "abc e?", BrainScan::kElseQuestion, 0, -1 },
        { "from on the marker", "xx p>> a\n", BrainScan::kPartial, 3, 3 },
        { "from past it takes the next", "p>> a\np>> b\n", BrainScan::kPartial, 1, 6 },
        { "same first and last character", "p>> a\np?> b\n", BrainScan::kPartialQuestion, 0, 6 },
        { "case-sensitive", "S>> hi\n", BrainScan::kExact, 0, -1 },
        { "end marker overlapping itself", "<<<<", BrainScan::kEnd, 1, 1 },
        { "after a run of '>'", "r>>>> x", ">>>", 2, 2 },
        { "bytes from 128 up", "a\xff\xfe>b", "\xff\xfe>", 0, 1 },
        { "past a NUL in the text", "ab\0s>>\n"s, BrainScan::kExact, 0, 3 },
        { "negative from", "s>> hi\n", BrainScan::kExact, -1, -1 },
        { "from at the end", "s>> hi\n", BrainScan::kExact, 7, -1 },
        { "from far past the end", "s>> hi\n", BrainScan::kExact, 100, -1 },
        { "empty text", "", BrainScan::kExact, 0, -1 },
        { "empty marker", "s>> hi\n", "", 0, -1 },
        { "a longer marker", "a <sys> b", "<sys>", 0, 2 },
        { "a shorter marker", "a @@1 b", "@@", 0, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BrainScan::Find(row.text, row.marker, row.from), row.expected);
    }
}

struct Visited {
    int at;
    int lineEnd;
    bool operator==(const Visited& other) const { return at == other.at && lineEnd == other.lineEnd; }
};

// The heads as the phases' search meets them, by plain substring searches: each sought from
// the line feed that ends the value of the one before; those the filter turns away left out.
std::vector<Visited> HeadsBySearching(const std::string& text, std::string_view marker, const BrainScan::StartFilter& filter)
{
    std::vector<Visited> heads;
    auto character = [&](std::string::size_type p) { return p < text.size() ? text[p] : '\0'; };
    for (std::string::size_type from = 0;;) {
        std::string::size_type at = text.find(marker, from);
        if (at == std::string::npos)
            break;
        const std::string::size_type valueStart = at + BrainScan::kValueOffset;
        std::string::size_type lineEnd = text.find('\n', valueStart);
        if (filter.Allows(character(valueStart), character(valueStart + 1)))
            heads.push_back({ static_cast<int>(at), lineEnd == std::string::npos ? -1 : static_cast<int>(lineEnd) });
        if (lineEnd == std::string::npos)
            break;
        from = lineEnd;
    }
    return heads;
}

// HeadSearch gives those heads in order, with their line ends, whichever heads the filter
// turns away (a head turned away may be passed without its line being sought).
void ExpectHeadsAsSearched(const std::string& text, std::string_view marker, const BrainScan::StartFilter& filter)
{
    const std::vector<Visited> expected = HeadsBySearching(text, marker, filter);
    std::vector<Visited> visited;
    BrainScan::HeadSearch search(text, marker, filter);
    for (Visited head {}; search.Next(head.at, head.lineEnd);)
        visited.push_back(head);
    ASSERT_TRUE(visited == expected) << "text '" << text << "' marker " << marker << ": " << visited.size()
                                     << " heads visited, " << expected.size() << " expected";
}

// The filters the phases use, and none: lines of the texts' own characters, so that many
// heads are turned away and many are not.
void ExpectHeadsAsSearched(const std::string& text, std::string_view marker)
{
    ExpectHeadsAsSearched(text, marker, BrainScan::StartFilter::Any());
    for (const char* line : { "", "s", "a", "p>>r", "s> e\n?", "<<<>?" }) {
        ExpectHeadsAsSearched(text, marker, BrainScan::StartFilter::Equal(line));
        ExpectHeadsAsSearched(text, marker, BrainScan::StartFilter::Inside(line));
    }
}

// Walks of one kept index one after another, as the lines of a conversation walk it: some
// stop at their first head or third (a stimulus found), some go to the end; each gives what
// the plain walk gives with its filter, whether the index holds the heads it needs already,
// must keep more, or goes on past its bound in the text.
void ExpectKeptHeadsAsSearched(const std::string& text, std::string_view marker, int bound)
{
    struct Walk {
        BrainScan::StartFilter filter;
        std::size_t stopAfter; // heads visited before the walk stops
    };
    constexpr std::size_t kWhole = ~std::size_t { 0 };
    const Walk walks[] = {
        { BrainScan::StartFilter::Any(), 1 },
        { BrainScan::StartFilter::Equal("s"), 3 },
        { BrainScan::StartFilter::Any(), kWhole },
        { BrainScan::StartFilter::Inside("p>>r"), kWhole },
        { BrainScan::StartFilter::Equal(""), kWhole },
        { BrainScan::StartFilter::Inside("s> e\n?"), 2 },
        { BrainScan::StartFilter::Any(), kWhole },
    };
    BrainScan::HeadIndex index(marker, bound);
    index.Reset(text);
    const std::size_t heads = HeadsBySearching(text, marker, BrainScan::StartFilter::Any()).size();
    for (const Walk& walk : walks) {
        std::vector<Visited> expected = HeadsBySearching(text, marker, walk.filter);
        if (expected.size() > walk.stopAfter)
            expected.resize(walk.stopAfter);
        std::vector<Visited> visited;
        BrainScan::HeadSearch search(index, walk.filter);
        for (Visited head {}; visited.size() < walk.stopAfter && search.Next(head.at, head.lineEnd);)
            visited.push_back(head);
        ASSERT_TRUE(visited == expected) << "text '" << text << "' marker " << marker << " bound " << bound << ": "
                                         << visited.size() << " heads visited, " << expected.size() << " expected";
        ASSERT_LE(index.Size(), bound);
        ASSERT_LE(static_cast<std::size_t>(index.Size()), heads);
    }
}

// The vector scans take the text in rounds and its last positions in one round that overlaps
// the one before, so every length and every start near a round's edge must give what a plain
// search gives.
TEST(VURL_SCAN_SUITE, AgreesWithASubstringSearchAtEveryLengthAndStart)
{
    const std::string_view markers[] = { BrainScan::kExact, BrainScan::kPartial, BrainScan::kPartialQuestion,
        BrainScan::kElse, BrainScan::kElseQuestion, BrainScan::kResponse, BrainScan::kEnd };
    // Few letters, so that markers and near-misses ("s>?", "p?>" for "p>>") are common.
    const char alphabet[] = "spre<>>?? \n";
    std::mt19937 random(20261222);
    std::vector<int> lengths;
    for (int length = 0; length < 400; length += length < 140 ? 1 : 7)
        lengths.push_back(length);
    // Head walks collect a stretch at a time, of up to 4096 positions.
    lengths.insert(lengths.end(), { 4095, 4096, 4097, 4160, 12345 });
    for (int length : lengths) {
        for (int sample = 0; sample < 4; ++sample) {
            std::string text(length, ' ');
            for (char& c : text)
                c = alphabet[random() % (sizeof alphabet - 1)];
            // Sparse texts as well, where the rounds find nothing for a long way.
            if (sample % 2 == 1) {
                for (char& c : text)
                    c = random() % 40 == 0 ? c : 'x';
            }
            for (std::string_view marker : markers) {
                for (int from = -1; from <= length; from += 1 + from / 16) {
                    std::string::size_type want = text.find(marker, from < 0 ? 0 : from);
                    int expected = from < 0 || from >= length || want == std::string::npos ? -1 : static_cast<int>(want);
                    ASSERT_EQ(BrainScan::Find(text, marker, from), expected)
                        << "text '" << text << "' marker " << marker << " from " << from;
                }
            }
            for (std::string_view marker : markers) {
                ExpectHeadsAsSearched(text, marker);
                for (int bound : { 1, 3, BrainScan::HeadIndex::kBound })
                    ExpectKeptHeadsAsSearched(text, marker, bound);
            }
            // One search asked again and again, on by a few characters or back, as the
            // readers ask it.
            for (std::string_view marker : markers) {
                BrainScan::MarkerSearch search(text, marker);
                for (int from = -1, round = 0; from <= length && round < 200; ++round) {
                    std::string::size_type want = text.find(marker, from < 0 ? 0 : from);
                    int expected = from < 0 || from >= length || want == std::string::npos ? -1 : static_cast<int>(want);
                    ASSERT_EQ(search.Next(from), expected) << "text '" << text << "' marker " << marker << " from " << from;
                    from = random() % 8 == 0 ? from / 2 : (expected < 0 ? from : expected) + 1 + static_cast<int>(random() % 5);
                }
            }
            for (int from = -1; from <= length; from += 1 + from / 16) {
                std::string::size_type want = text.find('\n', from < 0 ? 0 : from);
                int expected = from < 0 || from >= length || want == std::string::npos ? -1 : static_cast<int>(want);
                ASSERT_EQ(BrainScan::FindLineFeed(text, from), expected) << "text '" << text << "' from " << from;
            }
        }
    }
}

// The places where the next head is, or is not, the one after a visited head.
TEST(VURL_SCAN_SUITE, HeadsWhereTheSearchGoesOnFromALineEnd)
{
    const char* texts[] = {
        "s>> a\ns>> b\n", // one per line
        "s>>\ns>> b\ns>> c\n", // a line feed as the separator: the next line is the value
        "s>> a s>> b\ns>> c\n", // a marker inside a stimulus
        "r>> x s>> a\n  s>> b\n", // heads inside lines and after blanks
        "s>> a\ns>>", // a head that ends the text
        "s>> a\ns>>\n", // a head whose separator ends the text
        "s>>s>>s>> a\ns>> b\n", // heads overlapping the separator
    };
    for (const char* text : texts)
        ExpectHeadsAsSearched(text, BrainScan::kExact);
    // A marker of another length takes the plain searches, to the same effect.
    ExpectHeadsAsSearched("a <sys> b <sys>\n<sys> c\n<sys>", "<sys>");
}

// A run of '<' holds an end marker at every position, so a stretch of the walk fills up.
TEST(VURL_SCAN_SUITE, HeadsInARunOfMarkers)
{
    const std::string text = std::string(9000, '<') + "\n<<< x\n";
    ExpectHeadsAsSearched(text, BrainScan::kEnd);
}

// The kept heads, at every bound from one head to more than the text holds, so that the walk
// meets the bound at each head in turn, in each of these shapes.
TEST(VURL_SCAN_SUITE, KeptHeadsAreThoseOfThePlainWalk)
{
    std::string many;
    for (int k = 0; k < 300; ++k)
        many += "s>> " + std::to_string(k) + (k % 7 == 0 ? " s>> inside\n" : "\nr>> s>> in a response\n");
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        { "markers inside values", "s>> a s>> b\ns>> c\nr>> s>> d\ns>>s>>s>> e\n" },
        { "a head with no line feed after it", "s>> a\ns>> b\ns>> c" },
        { "a marker at the text's end", "s>> a\ns>> b\ns>>" },
        { "a separator at the text's end", "s>> a\ns>> b\ns>>\n" },
        { "CRLF line ends", "s>> a\r\nr>> x\r\n<<<\r\ns>> b\r\ns>>\r\n s>> c\r\n" },
        { "no heads", "r>> s> p>>\n" },
        { "more heads than a stretch", many },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int heads = static_cast<int>(HeadsBySearching(row.text, BrainScan::kExact, BrainScan::StartFilter::Any()).size());
        for (int bound = 1; bound <= heads + 1 && bound <= 40; ++bound)
            ExpectKeptHeadsAsSearched(row.text, BrainScan::kExact, bound);
        for (int bound : { heads - 1, heads, BrainScan::HeadIndex::kBound }) {
            if (bound >= 1)
                ExpectKeptHeadsAsSearched(row.text, BrainScan::kExact, bound);
        }
    }
}

// Reset gives the index a new text: what it kept of the old one is gone.
TEST(VURL_SCAN_SUITE, KeptHeadsFollowTheNewText)
{
    const std::string first = "s>> a\ns>> b\ns>> c\ns>> d\n";
    const std::string second = "r>> x\ns>> e\n";
    BrainScan::HeadIndex index(BrainScan::kExact);
    index.Reset(first);
    const BrainScan::StartFilter any = BrainScan::StartFilter::Any();
    Visited head {};
    for (BrainScan::HeadSearch search(index, any); search.Next(head.at, head.lineEnd);) {
    }
    EXPECT_EQ(index.Size(), 4);
    index.Reset(second);
    EXPECT_EQ(index.Size(), 0);
    std::vector<Visited> visited;
    for (BrainScan::HeadSearch search(index, any); search.Next(head.at, head.lineEnd);)
        visited.push_back(head);
    EXPECT_TRUE(visited == HeadsBySearching(second, BrainScan::kExact, any));
}

// A walk from a given place, as the kept heads' walk goes on past the bound.
TEST(VURL_SCAN_SUITE, HeadsFromAGivenPlace)
{
    const std::string text = "s>> a\ns>> b s>> c\ns>> d\n";
    struct Row {
        const char* name;
        int from;
        std::vector<Visited> expected;
    };
    const Row rows[] = {
        { "from the start", 0, { { 0, 5 }, { 6, 17 }, { 18, 23 } } },
        { "from a line end", 5, { { 6, 17 }, { 18, 23 } } },
        { "from inside a value: its marker is a head", 7, { { 12, 17 }, { 18, 23 } } },
        { "from the last line end", 23, {} },
        { "from past the end", 99, {} },
    };
    const BrainScan::StartFilter any = BrainScan::StartFilter::Any();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Visited> visited;
        BrainScan::HeadSearch search(text, BrainScan::kExact, any, row.from);
        for (Visited head {}; search.Next(head.at, head.lineEnd);)
            visited.push_back(head);
        EXPECT_TRUE(visited == row.expected) << visited.size() << " heads visited";
    }
}

TEST(VURL_SCAN_SUITE, FindsTheFirstLineFeedAtOrAfterFrom)
{
    struct Row {
        const char* name;
        std::string text;
        int from;
        int expected;
    };
    const Row rows[] = {
        { "from the start", "ab\ncd\n", 0, 2 },
        { "from on a line feed", "ab\ncd\n", 2, 2 },
        { "the next line's", "ab\ncd\n", 3, 5 },
        { "none left", "ab\ncd", 3, -1 },
        { "negative from", "ab\n", -1, -1 },
        { "from at the end", "ab\n", 3, -1 },
        { "carriage return is no line end", "a\rb", 0, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BrainScan::FindLineFeed(row.text, row.from), row.expected);
    }
}

} // namespace
