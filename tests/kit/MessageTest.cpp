// A message's named fields.

#include <gtest/gtest.h>

#include "kit/messaging/Message.h"

namespace {

// Fills one message with two refs under one name and a string under another, then looks them up by
// name and index and repeats a lookup on a copy. FindRef without an index takes the first value.
TEST(BMessage, FindsEachValueByNameAndIndex)
{
    BMessage message(B_REFS_RECEIVED);
    entry_ref first("/tmp/one.brn"), second("/tmp/two.brn");
    message.AddRef("refs", &first);
    message.AddRef("refs", &second);
    message.AddString("text", "hello");
    EXPECT_EQ(message.CountValues("refs"), 2);

    entry_ref found;
    ASSERT_EQ(message.FindRef("refs", 1, &found), B_OK);
    EXPECT_EQ(found.Path(), "/tmp/two.brn");
    ASSERT_EQ(message.FindRef("refs", &found), B_OK);
    EXPECT_EQ(found.Path(), "/tmp/one.brn");
    // With two values, index 2 is the first past the end. A bad index, an absent name and a value
    // of another type each give their own error.
    EXPECT_EQ(message.FindRef("refs", 2, &found), B_BAD_INDEX);
    EXPECT_EQ(message.FindRef("refs", -1, &found), B_BAD_INDEX);
    EXPECT_EQ(message.FindRef("missing", 0, &found), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.FindRef("text", 0, &found), B_BAD_TYPE);
    EXPECT_EQ(found.Path(), "/tmp/one.brn") << "a failed find leaves the output alone";

    BMessage copy(message);
    EXPECT_EQ(copy.what, uint32(B_REFS_RECEIVED));
    ASSERT_EQ(copy.FindRef("refs", 1, &found), B_OK);
    EXPECT_STREQ(found.name, "two.brn");
}

} // namespace
