// Alerts block only the thread that shows them, can be answered while that thread holds a
// window's lock, and are all closed when the application quits.

#include <atomic>
#include <thread>

#include <gtest/gtest-spi.h>

#include "kit/display/AlertBoard.h"
#include "kit/display/DisplayInput.h"
#include "kit/interface/Alert.h"
#include "tests/kit/AlertCases.h"
#include "tests/kit/KitFixture.h"

namespace {

// Message codes private to these tests: where a handler checks the code, kAsk raises the alert and
// kPing only shows that the window still handles messages.
constexpr uint32 kAsk = FourCC("ask!");
constexpr uint32 kPing = FourCC("ping");

// "No" is button 0 and has the Escape shortcut, "Yes" is button 1. So Go gives 0 after Escape and
// 1 after "Yes".
BAlert* Question(const char* text)
{
    BAlert* alert = new BAlert(
        "Question", text, "No", "Yes", nullptr, B_WIDTH_AS_USUAL, B_EVEN_SPACING, B_WARNING_ALERT);
    alert->SetShortcut(0, B_ESCAPE);
    return alert;
}

TEST_F(KitTest, GoBlocksOnlyItsCaller)
{
    RecordingWindow asking("asking"), other("other");
    // Starts at -2, which is no button's index, so an unchanged value shows that Go has not
    // returned. It is atomic because the window's thread writes it while the test reads it.
    std::atomic<int32> answer { -2 };
    asking.onMessage = [&](BMessage* message) {
        if (message->what == kAsk)
            answer = Question("Well?")->Go();
    };
    asking.Show();
    other.Show();
    asking.PostMessage(kAsk);
    Settle();
    ASSERT_EQ(display.Alerts().size(), 1u);
    EXPECT_EQ(display.Alerts()[0].text, "Well?");

    // The other window goes on while the first one waits; the first one queues (so the kit
    // is not idle until the alert is answered).
    other.PostMessage(kPing);
    asking.PostMessage(kPing);
    // The order of the two posts does not matter: the other window must get its message while the
    // first still has only kAsk.
    ASSERT_TRUE(Eventually([&] { return other.Received() == std::vector<uint32> { kPing }; }));
    EXPECT_EQ(asking.Received(), (std::vector<uint32> { kAsk }));
    EXPECT_EQ(answer, -2);

    ASSERT_TRUE(display.PressAlertButton("Yes"));
    // Lets Go return in the window's thread and the queued kPing be handled before both are
    // checked.
    Settle();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(asking.Received(), (std::vector<uint32> { kAsk, kPing }));
    EXPECT_TRUE(display.Alerts().empty());
}

TEST_F(KitTest, AlertShownUnderAWindowsLockCanBeAnswered)
{
    // The lock is held by a thread of the test and not by the window's own loop, and stays held
    // while Go waits.
    RecordingWindow window;
    window.Show();
    Settle();
    std::atomic<int32> answer { -2 };
    std::thread loader([&] {
        // As a brain loaded from the panel reports its problems: under the window's lock.
        ASSERT_TRUE(window.Lock());
        answer = Question("Loaded with problems")->Go();
        window.SetTitle("after the alert");
        window.Unlock();
    });
    ASSERT_TRUE(Eventually([&] { return !display.Alerts().empty(); }));
    // A person keeps using the window meanwhile; those events wait for the lock.
    kit::input::PressEnter(display.MainWindow().id);
    window.PostMessage(kPing);
    // Comes from the test's thread, which does not hold the window's lock. If answering needed
    // that lock, the loader would never get out of Go and the join below would hang.
    ASSERT_TRUE(display.PressAlertEscape());
    // The join comes first: only when the loader has unlocked the window can its loop handle what
    // was queued, which Settle then waits for.
    loader.join();
    Settle();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(display.MainWindow().title, "after the alert");
    EXPECT_EQ(window.Received(), (std::vector<uint32> { kPing }));
}

TEST_F(KitTest, AlertsFromTwoThreadsAreAnsweredSeparately)
{
    RecordingWindow left("left"), right("right");
    std::atomic<int32> leftAnswer { -2 }, rightAnswer { -2 };
    // Each window handles its message in its own thread, so both alerts are up together, each
    // holding back one thread.
    left.onMessage = [&](BMessage*) { leftAnswer = Question("left?")->Go(); };
    right.onMessage = [&](BMessage*) { rightAnswer = Question("right?")->Go(); };
    left.Show();
    right.Show();
    left.PostMessage(kAsk);
    right.PostMessage(kAsk);
    Settle();
    std::vector<kit::AlertState> alerts = display.Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    // Goes by the text because the order of the list depends on which thread came first. The two
    // answers differ, so a mix-up would show.
    for (const kit::AlertState& alert : alerts)
        kit::input::AnswerAlert(alert.id, alert.text == "left?" ? 1 : 0);
    Settle();
    EXPECT_EQ(leftAnswer, 1);
    EXPECT_EQ(rightAnswer, 0);
}

// Tries each row twice, once with Escape and once with a close from outside, each time with a new
// window.
TEST_F(KitTest, EscapeAndACloseFromOutsideAnswerAsAButton)
{
    for (const AlertCase& row : AlertCases()) {
        for (const bool byEscape : { true, false }) {
            SCOPED_TRACE(std::string(row.name) + (byEscape ? ", Escape" : ", closed from outside"));
            RecordingWindow window;
            std::atomic<int32> answer { -2 };
            // The check of the code is needed because kPing reaches this handler too and would
            // otherwise put up another alert.
            window.onMessage = [&](BMessage* message) {
                if (message->what == kAsk)
                    answer = row.Make("t", "text")->Go();
            };
            window.Show();
            window.PostMessage(kAsk);
            Settle();
            ASSERT_EQ(display.Alerts().size(), 1u);
            const int32 expected = byEscape ? row.onEscape : row.onClose;
            // The call tells whether the alert was answered. With three buttons and no shortcut
            // Escape expects -1 and so false, while a close expects button 0 and so true.
            EXPECT_EQ(byEscape ? display.PressAlertEscape() : display.CloseAlert(), expected >= 0);
            Settle();
            if (expected < 0) {
                EXPECT_EQ(display.Alerts().size(), 1u) << "Escape has no button here";
                // An alert still up has to be answered before the window goes away, since its loop
                // is waiting in Go. The last button is used: "Right" of three gives 2.
                ASSERT_TRUE(display.PressAlertButton(row.buttons.back()));
                Settle();
                EXPECT_EQ(answer, int32(row.buttons.size()) - 1);
            } else {
                EXPECT_EQ(answer, expected);
            }
            EXPECT_TRUE(display.Alerts().empty()) << "nothing is left waiting";
            // The window goes on serving.
            window.PostMessage(kPing);
            Settle();
            EXPECT_EQ(window.Received().back(), kPing);
        }
    }
}

// The macro passes only if the block raises exactly one nonfatal failure and its text contains
// "still up". The check after it shows that the alert was taken down as well.
TEST_F(KitTest, AnAlertLeftUpFailsTheTestInsteadOfHangingIt)
{
    // The window's loop waits in the alert: closing the window would wait for it for good.
    EXPECT_NONFATAL_FAILURE(
        {
            RecordingWindow window;
            window.onMessage = [](BMessage*) { Question("Left up")->Go(); };
            window.Show();
            window.PostMessage(kAsk);
            EXPECT_TRUE(display.WaitIdle());
        },
        "still up");
    EXPECT_TRUE(display.Alerts().empty());
}

// The handler asks twice. The first alert is up when the board closes and gets its Escape button;
// the second is made on a closed board and gets button 0 at once, so only one enters the history.
TEST_F(KitTest, ClosingTheBoardAnswersEveryAlert)
{
    RecordingWindow window;
    std::vector<int32> answers;
    window.onMessage = [&](BMessage*) {
        answers.push_back(Question("with Escape")->Go());
        answers.push_back((new BAlert("t", "without", "First", "Second"))->Go());
    };
    window.Show();
    window.PostMessage(kAsk);
    Settle();
    ASSERT_EQ(display.Alerts().size(), 1u);
    kit::AlertBoard::CloseAll();
    Settle();
    // The board is reached through static calls and not through the fixture, so it is opened again
    // here for the tests that follow.
    kit::AlertBoard::Reopen();
    EXPECT_EQ(answers, (std::vector<int32> { 0, 0 })) << "Escape's button, then the first";
    EXPECT_EQ(display.AlertHistory().size(), 1u) << "an alert after closing is answered without being shown";
    EXPECT_FALSE(kit::AlertBoard::Answer(display.AlertHistory()[0].id, 1))
        << "an answered alert takes no answer";
}

} // namespace
