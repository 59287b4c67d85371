/*
 * Checks how ZItemizer cuts a text into the runs between delimiter characters. More, Peek, Next
 * and NextD share one position: Next and NextD move it on, while Peek and More leave it. Items
 * from Peek and Next are heap strings that the caller releases with z_del, and both return null
 * once nothing is left.
 */
#include "library/ZItemizer.h"
#include "library/ZString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects all items of a text, then checks that the used-up itemizer stays at its end however it
// is asked.
std::vector<std::string> Items(const char* text, const char* delims)
{
    ZItemizer itemizer(text, delims);
    std::vector<std::string> items;
    while (itemizer.More()) {
        char* item = itemizer.Next();
        items.emplace_back(item);
        // An item holds at least one character, so it must be a string of its own and not the
        // shared empty one.
        EXPECT_NE(item, z_empty());
        z_del(item);
    }
    EXPECT_EQ(itemizer.Next(), nullptr);
    EXPECT_EQ(itemizer.Peek(), nullptr);
    EXPECT_FALSE(itemizer.More());
    return items;
}

TEST(ZItemizer, SplitsIntoMaximalRunsOutsideTheDelimiters)
{
    using List = std::vector<std::string>;
    struct Row {
        const char* name;
        const char* text;
        const char* delims;
        List expected;
    };
    // Neighbouring delimiters act as one: ",," between "b" and "c" yields no empty item.
    const Row rows[] = {
        { "empty text", "", " ", {} },
        { "delimiters only", "   ", " ", {} },
        { "runs of spaces around and between", "  one   two  ", " ", { "one", "two" } },
        { "tab is an item character", "one\ttwo", " ", { "one\ttwo" } },
        { "line feed is an item character", "a\nb c", " ", { "a\nb", "c" } },
        { "empty delimiter set", " whole text ", "", { " whole text " } },
        { "several delimiters", "a, b,,c ,d", ", ", { "a", "b", "c", "d" } },
        { "single item ending the text", "word", " ", { "word" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Items(row.text, row.delims), row.expected);
    }
}

TEST(ZItemizer, PeekShowsTheNextItemWithoutTakingIt)
{
    ZItemizer itemizer("  alpha beta", " ");
    char* peeked = itemizer.Peek();
    char* taken = itemizer.Next();
    ASSERT_NE(peeked, nullptr);
    ASSERT_NE(taken, nullptr);
    // Peek and Next each allocate, so the two equal strings have different addresses and both need
    // releasing.
    EXPECT_NE(peeked, taken);
    EXPECT_STREQ(peeked, "alpha");
    z_del(peeked);
    EXPECT_STREQ(taken, "alpha");
    z_del(taken);
    char* next = itemizer.Next();
    EXPECT_STREQ(next, "beta");
    z_del(next);
}

TEST(ZItemizer, NextDSkipsOneItem)
{
    ZItemizer itemizer(" one two  three", " ");
    itemizer.NextD();
    char* item = itemizer.Next();
    EXPECT_STREQ(item, "two");
    z_del(item);
    itemizer.NextD();
    EXPECT_FALSE(itemizer.More());
    // Skipping past the end is allowed and changes nothing.
    itemizer.NextD();
    EXPECT_EQ(itemizer.Next(), nullptr);
}

TEST(ZItemizer, KeepsItsOwnCopies)
{
    char* text = new char[16];
    char* delims = new char[4];
    z_copy(text, "red green");
    z_copy(delims, " ");
    ZItemizer itemizer(text, delims);
    // Both buffers are overwritten and freed before the first item is taken. With "r" as the
    // delimiter, "red green" would give "ed g" and "een" instead.
    z_copy(text, "xxxxxxxxx");
    z_copy(delims, "r");
    delete[] text;
    delete[] delims;
    char* first = itemizer.Next();
    char* second = itemizer.Next();
    EXPECT_STREQ(first, "red");
    EXPECT_STREQ(second, "green");
    z_del(first);
    z_del(second);
}

} // namespace
