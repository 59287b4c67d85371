/*
 * Pins down the z_ string routines: searching, cutting, trimming, character mapping, copying and
 * releasing. Ownership runs through all of it: results are null, a heap string for the caller to
 * release, or the one shared empty string that z_empty returns, and the tests tell these apart by
 * address. Routines ending in "d" take over their argument and release it or hand it back. z_del
 * accepts all three kinds of result, which lets the Owned helper hold whatever a routine returns.
 */
#include "library/ZString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns a result of the routines under test, so that a failing assertion leaks nothing.
struct Owned {
    explicit Owned(char* s)
        : s(s)
    {
    }
    // z_del ignores null and the shared empty string, so no check is needed. An Owned must not be
    // copied, as both copies would release the same string.
    ~Owned() { z_del(s); }
    char* s;
};

// Makes a new[] string that a consuming routine or z_del may release; a literal must never be
// passed to those.
char* Heap(const std::string& text)
{
    char* s = new char[text.size() + 1];
    z_copy(s, text.c_str());
    return s;
}

TEST(ZPos, FindsSubstringsAtTheirEdges)
{
    struct Row {
        const char* name;
        const char* s;
        const char* find;
        int from;
        int expected;
    };
    // Positions count from the start of s, not from the starting point: looking for "ab" in
    // "abcab" from 1 gives 3. A start outside the string finds nothing.
    const Row rows[] = {
        { "later occurrence", "abcab", "ab", 1, 3 },
        { "first occurrence", "abcab", "ab", 0, 0 },
        { "from just past the last match", "abcab", "ab", 4, -1 },
        { "from at the length", "abcab", "ab", 5, -1 },
        { "from negative", "abcab", "ab", -1, -1 },
        { "empty s", "", "a", 0, -1 },
        { "partial match at the end", "abc", "cd", 0, -1 },
        { "find longer than s", "ab", "abc", 0, -1 },
        { "last character", "abc", "c", 2, 2 },
        { "from past the last character", "abc", "c", 3, -1 },
        { "empty find matches nothing", "abc", "", 0, -1 },
        { "empty find in empty s", "", "", 0, -1 },
        { "bytes above 127", "x\xc3\xa9y", "\xa9y", 0, 2 },
        { "whole string", "abc", "abc", 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(z_pos(row.s, row.find, row.from), row.expected);
    }
}

TEST(ZPos, ServesFindsLongerThan255Characters)
{
    std::string find(1000, 'q');
    // 999 q's fall one short of a match before the x.
    std::string s = std::string(999, 'q') + "x" + find + "tail";
    // The full run of 1000 begins right after the 999 q's and the x, at index 1000. Starting at
    // 1001 leaves only 999 q's, one too few.
    EXPECT_EQ(z_pos(s.c_str(), find.c_str(), 0), 1000);
    EXPECT_EQ(z_pos(s.c_str(), find.c_str(), 1001), -1);
}

TEST(ZPos, FindsCharacters)
{
    struct Row {
        const char* name;
        const char* s;
        char c;
        int from;
        int expected;
    };
    // The terminator does not count as a character of s, so searching for NUL gives -1 and not the
    // length.
    const Row rows[] = {
        { "first", "abca", 'a', 0, 0 },
        { "after from", "abca", 'a', 1, 3 },
        { "absent", "abc", 'z', 0, -1 },
        { "NUL is never found", "abc", '\0', 0, -1 },
        { "from at the length", "abc", 'c', 3, -1 },
        { "from negative", "abc", 'a', -1, -1 },
        { "empty s", "", 'a', 0, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(z_pos(row.s, row.c, row.from), row.expected);
    }
}

TEST(ZString, TestsSetsSamenessAndCharacters)
{
    EXPECT_TRUE(z_inSet(',', ", "));
    EXPECT_FALSE(z_inSet('x', ", "));
    // A plain strchr would find NUL at the end of any set, so this case needs its own answer.
    EXPECT_FALSE(z_inSet('\0', ", "));
    EXPECT_FALSE(z_inSet('a', ""));

    EXPECT_TRUE(z_same("abc", "abc"));
    EXPECT_FALSE(z_same("a", "A"));
    EXPECT_FALSE(z_same("ab", "abc"));
    EXPECT_TRUE(z_same("", z_empty()));

    EXPECT_EQ(z_char("abc", 0), 'a');
    EXPECT_EQ(z_char("abc", 2), 'c');
    EXPECT_EQ(z_char("abc", 3), '\0');
    // An index far past the end must give NUL without reading there, so the length has to be
    // respected and not just the one position after the last character.
    EXPECT_EQ(z_char("abc", 40), '\0');
    EXPECT_EQ(z_char("abc", -1), '\0');
}

// The outcomes a cut can have. SharedEmpty and Heap both may read as "", but only the second was
// allocated.
enum class Result { Null, SharedEmpty, Heap };

struct SubRow {
    const char* name;
    int start;
    int end;
    Result kind;
    // Compared only for Heap rows; the other kinds are settled by the pointer alone.
    const char* text;
};

// Cuts of "hello", length 5, with end exclusive, used for both the copying and the consuming form.
// An empty range within the string gives the shared empty string, as 5 to 5 does, while 5 to 7
// gives a new empty heap string. A start past 5, a negative start or an end before the start gives
// null.
const SubRow kSubRows[] = {
    { "middle", 1, 3, Result::Heap, "el" },
    { "empty range inside", 2, 2, Result::SharedEmpty, "" },
    { "empty range at the end", 5, 5, Result::SharedEmpty, "" },
    { "start past the end", 6, 6, Result::Null, nullptr },
    { "end before start", 3, 2, Result::Null, nullptr },
    { "negative start", -1, 2, Result::Null, nullptr },
    { "end past the end", 3, 99, Result::Heap, "lo" },
    { "start at the end, end beyond", 5, 7, Result::Heap, "" },
    { "whole", 0, 5, Result::Heap, "hello" },
};

void ExpectResult(char* result, const SubRow& row)
{
    switch (row.kind) {
    case Result::Null:
        EXPECT_EQ(result, nullptr);
        break;
    case Result::SharedEmpty:
        EXPECT_EQ(result, z_empty());
        break;
    case Result::Heap:
        // ASSERT leaves only this function, which must therefore return void; it keeps the string
        // comparison from running on null.
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result, z_empty());
        EXPECT_STREQ(result, row.text);
        break;
    }
}

TEST(ZSub, CutsAndGivesNullOrTheSharedEmptyStringAtTheEdges)
{
    for (const SubRow& row : kSubRows) {
        SCOPED_TRACE(row.name);
        char s[] = "hello";
        Owned result(z_sub(s, row.start, row.end));
        ExpectResult(result.s, row);
        // The copying form must leave its source as it was.
        EXPECT_STREQ(s, "hello");
    }
}

// Run under LeakSanitizer: z_subd must release its argument on every outcome.
TEST(ZSub, ConsumingFormReleasesItsArgumentOnEveryOutcome)
{
    for (const SubRow& row : kSubRows) {
        SCOPED_TRACE(row.name);
        Owned result(z_subd(Heap("hello"), row.start, row.end));
        ExpectResult(result.s, row);
    }
    // The shared empty string may be passed to the consuming form, which must not release it.
    EXPECT_EQ(z_subd(z_empty(), 0, 0), z_empty());
    // Start 0 is the end of this string and 1 lies beyond it, the same case as 5 to 7 in the
    // table, so a new heap string comes back.
    Owned fromShared(z_subd(z_empty(), 0, 1));
    ASSERT_NE(fromShared.s, nullptr);
    EXPECT_NE(fromShared.s, z_empty());
    EXPECT_STREQ(fromShared.s, "");
    // Still readable and empty after being consumed twice.
    EXPECT_STREQ(z_empty(), "");
}

TEST(ZTrim, RemovesBlanksAtBothEndsOnly)
{
    struct Row {
        const char* name;
        const char* s;
        const char* expected;
    };
    const Row rows[] = {
        { "spaces", "  a b  ", "a b" },
        { "tab, carriage return, line feed", "\t\ra b\r\n", "a b" },
        { "byte 127 stays", "\x7f" "x" "\x7f", "\x7f" "x" "\x7f" },
        { "nothing to trim", "ab", "ab" },
        { "one character", " q ", "q" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Owned copy(z_trim(row.s));
        EXPECT_NE(copy.s, row.s);
        // Something is left in each of these rows, so the shared empty string would be wrong.
        EXPECT_NE(copy.s, z_empty());
        EXPECT_STREQ(copy.s, row.expected);

        char* consumed = Heap(row.s);
        // Worked out from the row, because the string passed to z_trimd may be gone after the
        // call.
        bool untouched = std::string(row.s) == row.expected;
        Owned trimmed(z_trimd(consumed));
        EXPECT_STREQ(trimmed.s, row.expected);
        // With nothing to trim z_trimd hands back its argument itself; otherwise the result is a
        // different string.
        EXPECT_EQ(trimmed.s == consumed, untouched);
    }
}

// Only the bytes 1 to 32 and whole Unicode White_Space characters are blanks; every other
// character, and every byte that is no UTF-8, stays whole at either end.
TEST(ZTrim, TrimsWholeBlanksAndKeepsEveryOtherCharacter)
{
    struct Row {
        const char* name;
        const char* s;
        const char* expected;
    };
    // Literals are split where a letter such as "a" follows a hex escape, which would otherwise
    // swallow it. Blanks go as whole characters: the mixed run strips widths 1, 2, 1 and 3 from
    // the front. In "a", E3, C2 A0 the broken E3 stays, although the no-break space behind it is
    // removed.
    const Row rows[] = {
        { "accents at both ends", "\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9" },
        { "accent after a blank", " caf\xc3\xa9 ", "caf\xc3\xa9" },
        { "ellipsis at the end", "Continuez\xe2\x80\xa6\r", "Continuez\xe2\x80\xa6" },
        { "Greek", "\tγεια\t", "γεια" },
        { "Cyrillic", "привет\n", "привет" },
        { "CJK only", "こんにちは", "こんにちは" },
        { "emoji at both ends", "\xf0\x9f\x98\x80 hi \xf0\x9f\x8c\xb1", "\xf0\x9f\x98\x80 hi \xf0\x9f\x8c\xb1" },
        { "no-break space at both ends", "\xc2\xa0" "a b" "\xc2\xa0", "a b" },
        { "next line character", "\xc2\x85" "a" "\xc2\x85", "a" },
        { "ideographic space at both ends", "\xe3\x80\x80はい\xe3\x80\x80", "はい" },
        { "ogham space mark", "\xe1\x9a\x80" "a" "\xe1\x9a\x80", "a" },
        { "en quad and hair space", "\xe2\x80\x80" "a" "\xe2\x80\x8a", "a" },
        { "line and paragraph separators", "\xe2\x80\xa8" "a" "\xe2\x80\xa9", "a" },
        { "narrow no-break and math spaces", "\xe2\x80\xaf" "a" "\xe2\x81\x9f", "a" },
        { "blanks of every width in a run", " \xc2\xa0\t\xe3\x80\x80" "a" "\xe2\x80\x89\r\n", "a" },
        { "a blank inside stays", "a\xc2\xa0" "b", "a\xc2\xa0" "b" },
        { "zero width space is no blank", "\xe2\x80\x8b" "a", "\xe2\x80\x8b" "a" },
        { "Latin-1 e acute", "\xe9t\xe9", "\xe9t\xe9" },
        { "Latin-1 no-break space", "\xa0" "a" "\xa0", "\xa0" "a" "\xa0" },
        { "bytes that are no UTF-8", "\x80\xff" "x" "\xfe", "\x80\xff" "x" "\xfe" },
        { "lone continuation byte after a blank", " \xa9 ", "\xa9" },
        { "no-break space cut by the end", "a \xc2", "a \xc2" },
        { "ideographic space cut by the end", "a\xe3\x80", "a\xe3\x80" },
        { "the tail of a sequence at the start", "\x80\x80" "a", "\x80\x80" "a" },
        { "overlong space is no blank", "\xc0\xa0" "a", "\xc0\xa0" "a" },
        { "no-break space after a broken sequence", "a\xe3\xc2\xa0", "a\xe3" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Owned copy(z_trim(row.s));
        EXPECT_STREQ(copy.s, row.expected);
        Owned trimmed(z_trimd(Heap(row.s)));
        EXPECT_STREQ(trimmed.s, row.expected);
    }
    // Blank only, of every kind: the shared empty string.
    EXPECT_EQ(z_trim("\xc2\xa0 \xe3\x80\x80\xe2\x80\xaf"), z_empty());
}

// The range form reads nothing outside its range: a blank across either edge is no blank.
TEST(ZTrim, RangeTrimsOnlyInsideItsRange)
{
    const char* s = "\xc2\xa0" "ab" "\xe3\x80\x80";
    // Bytes 0 and 1 are the no-break space, 2 and 3 are "ab", 4 to 6 the ideographic space. The
    // range 1 to 6 cuts both blanks, so neither end may move.
    int first = 1, end = 6;
    z_trimRange(s, first, end);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, 6);
    // With both blanks wholly inside, the range shrinks to 2 and 4, just around "ab".
    first = 0, end = 7;
    z_trimRange(s, first, end);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(end, 4);
    // Only the first byte of the two-byte blank is in range, so the width is 0.
    EXPECT_EQ(z_blankAt(s, 0, 1), 0);
    // Here the lead byte at 4 is outside, leaving two continuation bytes; with 4 included, the
    // next line gets the full width of 3.
    EXPECT_EQ(z_blankBefore(s, 5, 7), 0);
    EXPECT_EQ(z_blankBefore(s, 4, 7), 3);
}

// The quick test may let a byte through in vain, but never turns a blank's first byte away.
TEST(ZTrim, EveryBlankStartsWithAByteTheQuickTestLetsThrough)
{
    // Goes through each nonzero lead byte with all pairs of continuation bytes, which covers
    // blanks of one, two and three bytes, since a shorter one leaves the rest unread.
    for (int lead = 1; lead < 256; ++lead) {
        for (int second = 0x80; second < 0xC0; ++second) {
            for (int third = 0x80; third < 0xC0; ++third) {
                // There is no terminator, so z_blankAt has to stop at the end it is given, 3.
                const char s[] = { static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third) };
                // A plain condition, so that about a million combinations do not each run an
                // assertion.
                if (z_blankAt(s, 0, 3) > 0 && !z_mayStartBlank(s[0]))
                    FAIL() << "a blank starts with byte " << lead;
            }
        }
    }
}

TEST(ZTrim, EmptyAndBlankOnlyStrings)
{
    EXPECT_EQ(z_trim(" \t\r\n"), z_empty());
    // An empty source has nothing to trim and gives a heap copy, unlike a blank-only one, which
    // gives the shared string.
    Owned emptyCopy(z_trim(""));
    EXPECT_NE(emptyCopy.s, z_empty());
    EXPECT_STREQ(emptyCopy.s, "");

    // The consumed heap string must be released here, as the result is the shared one.
    EXPECT_EQ(z_trimd(Heap("   ")), z_empty());
    char* empty = Heap("");
    Owned same(z_trimd(empty));
    EXPECT_EQ(same.s, empty);
    EXPECT_EQ(z_trimd(z_empty()), z_empty());
}

TEST(ZSwap, MapsCharactersInPairOrder)
{
    const char* upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char* lower = "abcdefghijklmnopqrstuvwxyz";
    {
        Owned folded(z_swap("Hello, World! \xc3\x89", upper, lower));
        EXPECT_STREQ(folded.s, "hello, world! \xc3\x89");
    }
    {
        // Pairs are applied one after another to the whole text: a to b makes "bb", then b to c
        // makes "cc". Mapping all pairs at once would give "bc".
        Owned chained(z_swap("ab", "ab", "bc"));
        EXPECT_STREQ(chained.s, "cc");
    }
    {
        Owned copy(z_swap("Same", "", ""));
        EXPECT_STREQ(copy.s, "Same");
    }
    {
        Owned empty(z_swap("", upper, lower));
        EXPECT_NE(empty.s, z_empty());
        EXPECT_STREQ(empty.s, "");
    }
    // The two sets must have the same length, or the result is null.
    EXPECT_EQ(z_swap("abc", "ab", "c"), nullptr);
}

TEST(ZSwap, ServesStringsLongerThan255Characters)
{
    std::string line(100000, 'Q');
    Owned folded(z_swap(line.c_str(), "Q", "q"));
    EXPECT_EQ(std::string(folded.s), std::string(100000, 'q'));
}

TEST(ZString, CopiesAndAppends)
{
    char buffer[32];
    // Returns the destination, not its end. The caller must provide the room, as no size is
    // passed.
    EXPECT_EQ(z_copy(buffer, "ab"), buffer);
    EXPECT_EQ(z_cat(buffer, "cd"), buffer);
    EXPECT_STREQ(buffer, "abcd");

    // The "d" forms release their source after copying it into the buffer.
    z_copyd(buffer, Heap("xy"));
    EXPECT_STREQ(buffer, "xy");
    // Appending an empty string leaves "xy" as it is, but the heap string must still be released.
    z_catd(buffer, Heap(""));
    z_catd(buffer, Heap("z"));
    EXPECT_STREQ(buffer, "xyz");
}

// Under LeakSanitizer these would leak if z_del skipped empty heap strings.
TEST(ZDel, ReleasesEveryHeapStringAndLeavesTheSharedEmptyOne)
{
    z_del(nullptr);
    z_del(z_empty());
    EXPECT_STREQ(z_empty(), "");
    z_del(Heap(""));
    z_del(Heap("text"));
    // Reads as empty yet owns 512 bytes, so z_del has to recognise the shared string by its
    // address and not by its content.
    char* emptyButLarge = new char[512];
    emptyButLarge[0] = '\0';
    z_del(emptyButLarge);
    // This cut gives an empty heap string, which z_del must release like any other.
    z_del(z_sub("hello", 5, 7));
}

} // namespace
