// A field's text when a person types ahead of the program.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kit/display/TypeAhead.h"

namespace {

using kit::TypeAhead;

// Checks how a field's text comes out when the program changes it through Set while the display
// sends edits typed from an older text. An edit carries the display's whole text and its base, the
// serial of the text it was typed from. When the base is behind, the part the program has already
// used is taken off and the rest goes after the present text. The serial tells the display when to
// take the field's text over. Small tables come first, then long backlogs, the bounds on
// remembered bases, and a comparison with a simpler model on random typing.
TEST(TypeAhead, MapsEditsMadeBeforeTheDisplaySawTheProgramsText)
{
    struct Step {
        enum { Set, Edit } kind;
        std::string text;
        // The serial of the text the display had last taken over when the person typed; Set steps
        // do not use it.
        std::uint64_t base = 0;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::string text;
    };
    // In "two answers behind", the first Set uses up "one", so "onetwo" maps to "two"; the second
    // uses up "onetwo", so "onetwothree" maps to "three". In the row with base 2, the mapped edit
    // itself made serial 2 with the text "two", so "twothree" leaves "three" once the field is
    // emptied.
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
            { { Step::Set, "set" }, { Step::Edit, "typed", kit::kNoSerial } }, "typed" },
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
    // The Set used up "abc", so only "d" of this edit is new.
    field.Edit("abcd", 0);
    EXPECT_EQ(field.Text(), "d");
    EXPECT_EQ(field.Serial(), 2u) << "the display shows abcd and must take d over";
    field.Edit("zzz", 0);
    EXPECT_EQ(field.Text(), "d") << "dropped";
    // A dropped edit moves the serial on as well, since the display shows "zzz" and has to go back
    // to "d".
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
    // Handles one message from the front of the queue, then lets the display take the field's text
    // over if the serial moved. That overwrites `shown` even while typing still waits in the
    // queue; the typing is not lost, because each queued edit carries its own text and base.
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
    // Each round queues two messages and serves one, so the backlog grows by one a round and 60
    // messages are left for the loop below.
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

TEST(TypeAhead, PastItsBoundsKeepsTheBaseInUseAndTheNewest)
{
    // The program answers over and over while the display's oldest edit still waits; serial s
    // then shows text s - 1.
    struct Row {
        const char* name;
        size_t answerSize;
        std::uint64_t base;
        std::string edit;
        std::string text;
    };
    const std::string pad(1000, '.');
    // The last Set leaves "4999" at serial 5000. Base 4999 showed "4998", so "4998 more" adds "
    // more" to the present text. Base 10 is no longer remembered, so its edit is dropped and the
    // text stays. With texts of over 1000 bytes, base 3000 is gone while 4990 is still kept.
    const Row rows[] = {
        { "the base the display types from", 0, 0, "typed more", "4999 more" },
        { "the newest base", 0, 4999, "4998 more", "4999 more" },
        { "an old base past the count", 0, 10, "9 more", "4999" },
        { "an old base past the bytes", pad.size(), 3000, pad + "2999 more", pad + "4999" },
        { "a recent base within the bytes", pad.size(), 4990, pad + "4989 more", pad + "4999 more" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TypeAhead field;
        // Makes 0 the base in use. It has to be kept through all the Sets that follow, because the
        // first row types on from it.
        field.Edit("typed", 0);
        for (int i = 0; i < 5000; ++i)
            field.Set(std::string(row.answerSize, '.') + std::to_string(i));
        field.Edit(row.edit, row.base);
        EXPECT_EQ(field.Text(), row.text);
    }
}

TEST(TypeAhead, TheBaseInUseOutlivesAFloodOfEditsAfterIt)
{
    // Edits from a base the field never had are dropped, and each leaves a text the display
    // may take over.
    constexpr std::uint64_t kUnknown = 1'000'000'000;
    TypeAhead field;
    field.Set(""); // 1
    field.Edit("stale", kUnknown); // 2
    field.Edit("a", 2); // typed from 2
    // Each dropped edit moves the serial on and leaves one more text to remember; 5000 of them
    // must not push out base 2.
    for (int i = 0; i < 5000; ++i)
        field.Edit("stale", kUnknown);
    field.Set("answer");
    // The Set used up "a" at base 2, so " b" is new and goes after "answer".
    field.Edit("a b", 2);
    EXPECT_EQ(field.Text(), "answer b");
}

TEST(TypeAhead, AFieldTakingNoEditsMapsOnlyTypingFromWhenItTakesThemAgain)
{
    TypeAhead field;
    field.Edit("one", 0);
    // Turning edits off and on again ends the mapping from base 0, so "onetwo" is dropped further
    // down although it begins with "one". The drop still moves the serial from 3 to 4.
    field.TakeEdits(false);
    field.Set("shown"); // 1
    field.Set("shown again"); // 2: the display takes this over
    field.TakeEdits(true);
    field.Set(""); // 3
    field.Edit("onetwo", 0);
    EXPECT_EQ(field.Text(), "") << "typed before the field stopped taking edits";
    EXPECT_EQ(field.Serial(), 4u);
    // Serial 2 showed "shown again", which the last Set replaced with the empty text, so only
    // "three" is new.
    field.Edit("shown againthree", 2);
    EXPECT_EQ(field.Text(), "three") << "typed from the text shown when it took edits again";
}

// How the field mapped edits when it rebuilt every anchor on each Set: the in-place one must
// agree with it wherever the bounds do not reach.
class RebuildingTypeAhead {
public:
    const std::string& Text() const { return text_; }
    std::uint64_t Serial() const { return serial_; }
    // Works out an anchor for each base that may still be typed from: the text already used there,
    // paired with the text that now stands in its place. After Edit("one", 0), Set("") gives base
    // 0 the pair "one" and "", so "onetwo" later maps to "two". Bases below inputBase_ are left
    // out, as the test's display never goes back to an older text than that of its last edit.
    void Set(const std::string& text)
    {
        std::map<std::uint64_t, std::pair<std::string, std::string>> anchors;
        for (const auto& [base, anchor] : anchors_)
            if (base >= inputBase_)
                anchors[base] = { anchor.first, text };
        for (const auto& [serial, shown] : history_)
            if (serial >= inputBase_)
                anchors[serial] = { shown, text };
        // Written last so that it replaces an anchor made above for the same base: what has been
        // used there is all the person typed, not just the text first shown.
        anchors[inputBase_] = { inputText_, text };
        anchors_ = std::move(anchors);
        text_ = text;
        // The history starts over with the new text, because the texts before it now live on as
        // anchors.
        history_ = { { ++serial_, text_ } };
    }
    bool Edit(const std::string& edited, std::uint64_t base)
    {
        // Typed from the present text, so the edit replaces it whole and the serial stays; the
        // result tells whether the text changed.
        if (base == serial_) {
            inputBase_ = base;
            inputText_ = edited;
            if (edited == text_)
                return false;
            text_ = edited;
            return true;
        }
        auto anchor = anchors_.find(base);
        // An edit shorter than the used text compares unequal, so deleting back into used text is
        // dropped like any other mismatch: "help" does not begin with "hello".
        if (anchor != anchors_.end() && edited.compare(0, anchor->second.first.size(), anchor->second.first) == 0) {
            text_ = anchor->second.second + edited.substr(anchor->second.first.size());
            inputBase_ = base;
            inputText_ = edited;
        }
        // Reached by dropped edits too. The new serial makes the display take the field's text
        // over, and the history keeps that text for the next Set to anchor.
        history_[++serial_] = text_;
        return true;
    }

private:
    std::string text_;
    std::uint64_t serial_ = 0;
    // The base and whole text of the last edit taken, which the next Set counts as used.
    std::uint64_t inputBase_ = 0;
    std::string inputText_;
    // The texts by serial since the last Set, beginning with the empty field at serial 0.
    std::map<std::uint64_t, std::string> history_ { { 0, "" } };
    // For each base, the text already used and the text standing in its place, as of the last Set.
    std::map<std::uint64_t, std::pair<std::string, std::string>> anchors_;
};

TEST(TypeAhead, AgreesWithRebuildingEveryAnchorOnRandomTyping)
{
    // A display that types, deletes and takes the kit's text over at random moments, and a
    // program that answers Enter by emptying the field and sometimes sets text of its own.
    std::mt19937 random(11);
    for (int run = 0; run < 200; ++run) {
        TypeAhead field;
        RebuildingTypeAhead model;
        struct Message {
            bool enter;
            std::string text;
            std::uint64_t base;
        };
        std::deque<Message> queue;
        std::string shown;
        std::uint64_t shownSerial = 0;
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE("run " + std::to_string(run) + ", step " + std::to_string(step));
            switch (random() % 6) {
            case 0:
            case 1:
                // With only three letters to draw from, unrelated texts often begin alike, which
                // puts the prefix check to work.
                shown += char('a' + random() % 3);
                queue.push_back({ false, shown, shownSerial });
                break;
            case 2:
                if (!shown.empty())
                    shown.pop_back();
                queue.push_back({ false, shown, shownSerial });
                break;
            case 3:
                queue.push_back({ true, "", 0 });
                break;
            case 4:
                // Taking the text over is a step of its own, so the display often types on from a
                // serial the field has already left.
                if (field.Serial() != shownSerial) {
                    shownSerial = field.Serial();
                    shown = field.Text();
                }
                break;
            case 5:
                // Serves at most three messages, so the queue builds up and drains at random.
                for (unsigned n = random() % 4; n > 0 && !queue.empty(); --n) {
                    const Message message = queue.front();
                    queue.pop_front();
                    if (message.enter) {
                        const std::string set = random() % 4 == 0 ? "set" : "";
                        field.Set(set);
                        model.Set(set);
                    } else {
                        // The results must agree as well as the text and the serial checked below.
                        ASSERT_EQ(field.Edit(message.text, message.base), model.Edit(message.text, message.base));
                    }
                    ASSERT_EQ(field.Text(), model.Text());
                    ASSERT_EQ(field.Serial(), model.Serial());
                }
                break;
            }
        }
    }
}

} // namespace
