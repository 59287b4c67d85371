// A field's text when a person types ahead of the program.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "TypeAhead.h"

namespace {

using kit::TypeAhead;

TEST(TypeAhead, MapsEditsMadeBeforeTheDisplaySawTheProgramsText)
{
    struct Step {
        enum { Set, Edit } kind;
        std::string text;
        std::uint64_t base = 0;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::string text;
    };
    const Row rows[] = {
        { "edits from the current text are taken as they are",
            { { Step::Edit, "hel", 0 }, { Step::Edit, "hello", 0 } }, "hello" },
        { "typing after an answer goes after the emptied field",
            { { Step::Edit, "hello", 0 }, { Step::Set, "" }, { Step::Edit, "hellothere", 0 } }, "there" },
        { "two answers behind",
            { { Step::Edit, "one", 0 }, { Step::Set, "" }, { Step::Edit, "onetwo", 0 }, { Step::Set, "" },
                { Step::Edit, "onetwothree", 0 } },
            "three" },
        { "display caught up with the emptied field",
            { { Step::Edit, "one", 0 }, { Step::Set, "" }, { Step::Edit, "two", 1 } }, "two" },
        { "display caught up with a mapped edit, then the field was emptied",
            { { Step::Edit, "one", 0 }, { Step::Set, "" }, { Step::Edit, "onetwo", 0 }, { Step::Set, "" },
                { Step::Edit, "twothree", 2 } },
            "three" },
        { "an edit that does not grow out of what was used is dropped",
            { { Step::Edit, "hello", 0 }, { Step::Set, "" }, { Step::Edit, "help", 0 } }, "" },
        { "any base takes the text as it is",
            { { Step::Set, "set" }, { Step::Edit, "typed", TypeAhead::kAnyBase } }, "typed" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TypeAhead field;
        for (const Step& step : row.steps) {
            if (step.kind == Step::Set)
                field.Set(step.text);
            else
                field.Edit(step.text, step.base);
        }
        EXPECT_EQ(field.Text(), row.text);
    }
}

TEST(TypeAhead, SerialMovesOnWheneverTheDisplayMustRetake)
{
    TypeAhead field;
    EXPECT_TRUE(field.Edit("abc", 0));
    EXPECT_FALSE(field.Edit("abc", 0)) << "nothing changed";
    EXPECT_EQ(field.Serial(), 0u) << "the display already shows what it typed";
    field.Set("");
    EXPECT_EQ(field.Serial(), 1u);
    field.Edit("abcd", 0);
    EXPECT_EQ(field.Text(), "d");
    EXPECT_EQ(field.Serial(), 2u) << "the display shows abcd and must take d over";
    field.Edit("zzz", 0);
    EXPECT_EQ(field.Text(), "d") << "dropped";
    EXPECT_EQ(field.Serial(), 3u);
}

TEST(TypeAhead, LongBacklogTypedFromManyBasesLosesNothing)
{
    // A person types line after line while a slow window answers one message at a time, and
    // the display takes over every text the window publishes: the queue then holds edits from
    // dozens of different bases. Under load this dropped lines once more than 16 were behind.
    TypeAhead field;
    struct Message {
        bool enter;
        std::string text;
        std::uint64_t base;
    };
    std::deque<Message> queue;
    std::vector<std::string> answers;
    std::string shown; // the display's text
    std::uint64_t shownSerial = 0;
    const auto serve = [&] {
        const Message message = queue.front();
        queue.pop_front();
        if (message.enter) {
            answers.push_back(field.Text());
            field.Set("");
        } else {
            field.Edit(message.text, message.base);
        }
        if (field.Serial() != shownSerial) {
            shownSerial = field.Serial();
            shown = field.Text();
        }
    };
    constexpr int kLines = 60;
    for (int i = 0; i < kLines; ++i) {
        shown += "line " + std::to_string(i);
        queue.push_back({ false, shown, shownSerial });
        queue.push_back({ true, "", 0 });
        serve();
    }
    while (!queue.empty())
        serve();
    ASSERT_EQ(answers.size(), size_t(kLines));
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(answers[size_t(i)], "line " + std::to_string(i));
}

} // namespace
