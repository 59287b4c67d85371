#include "ZString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns a result of the routines under test, so that a failing assertion leaks nothing.
struct Owned {
    explicit Owned(char* s)
        : s(s)
    {
    }
    ~Owned() { z_del(s); }
    char* s;
};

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
    EXPECT_FALSE(z_inSet('\0', ", "));
    EXPECT_FALSE(z_inSet('a', ""));

    EXPECT_TRUE(z_same("abc", "abc"));
    EXPECT_FALSE(z_same("a", "A"));
    EXPECT_FALSE(z_same("ab", "abc"));
    EXPECT_TRUE(z_same("", z_empty()));

    EXPECT_EQ(z_char("abc", 0), 'a');
    EXPECT_EQ(z_char("abc", 2), 'c');
    EXPECT_EQ(z_char("abc", 3), '\0');
    EXPECT_EQ(z_char("abc", 40), '\0');
    EXPECT_EQ(z_char("abc", -1), '\0');
}

enum class Result { Null, SharedEmpty, Heap };

struct SubRow {
    const char* name;
    int start;
    int end;
    Result kind;
    const char* text;
};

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
    EXPECT_EQ(z_subd(z_empty(), 0, 0), z_empty());
    Owned fromShared(z_subd(z_empty(), 0, 1));
    ASSERT_NE(fromShared.s, nullptr);
    EXPECT_NE(fromShared.s, z_empty());
    EXPECT_STREQ(fromShared.s, "");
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
        { "bytes of 128 and more", "\x80\xff" "x" "\xc3\xa9", "x" },
        { "byte 127 stays", "\x7f" "x" "\x7f", "\x7f" "x" "\x7f" },
        { "nothing to trim", "ab", "ab" },
        { "one character", " q ", "q" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Owned copy(z_trim(row.s));
        EXPECT_NE(copy.s, row.s);
        EXPECT_NE(copy.s, z_empty());
        EXPECT_STREQ(copy.s, row.expected);

        char* consumed = Heap(row.s);
        bool untouched = std::string(row.s) == row.expected;
        Owned trimmed(z_trimd(consumed));
        EXPECT_STREQ(trimmed.s, row.expected);
        EXPECT_EQ(trimmed.s == consumed, untouched);
    }
}

TEST(ZTrim, EmptyAndBlankOnlyStrings)
{
    EXPECT_EQ(z_trim(" \t\r\n"), z_empty());
    Owned emptyCopy(z_trim(""));
    EXPECT_NE(emptyCopy.s, z_empty());
    EXPECT_STREQ(emptyCopy.s, "");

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
    EXPECT_EQ(z_copy(buffer, "ab"), buffer);
    EXPECT_EQ(z_cat(buffer, "cd"), buffer);
    EXPECT_STREQ(buffer, "abcd");

    z_copyd(buffer, Heap("xy"));
    EXPECT_STREQ(buffer, "xy");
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
    char* emptyButLarge = new char[512];
    emptyButLarge[0] = '\0';
    z_del(emptyButLarge);
    z_del(z_sub("hello", 5, 7));
}

} // namespace
