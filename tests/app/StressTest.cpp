// The kit under load through the application: a flood of lines while answers take long,
// a load from the panel while the window is mid-answer, and alerts on two threads at once.

#include <sstream>

#include "tests/app/AppHarness.h"

namespace {

// A brain of about 1 MB whose lines are all answered by its last block, so every answer
// scans the whole text.
std::string SlowBrain()
{
    std::ostringstream brain;
    brain << "n>> Slow\nv>> 5\n";
    for (int i = 0; brain.tellp() < (1 << 20); ++i)
        brain << "s>> stimulus number " << i << "\nr>> response " << i << "\n<<<\n";
    brain << "p>> line\nr>> @@2\n<<<\n";
    return brain.str();
}

TEST_F(AppHarness, EveryLineTypedDuringLongAnswersIsAnsweredInOrder)
{
    Start();
    LoadBrain(WriteFile("slow.brn", SlowBrain()));
    const std::uint64_t before = Window().View("TextVurl")->textSerial;
    constexpr int kLines = 100;
    for (int i = 0; i < kLines; ++i) {
        display.Type("line " + std::to_string(i));
        display.PressEnter();
    }
    // Sanitizers slow each answer down a great deal.
    ASSERT_TRUE(display.WaitIdle(std::chrono::seconds(50)));
    const kit::WindowState window = Window();
    EXPECT_EQ(window.View("TextVurl")->textSerial - before, std::uint64_t(kLines)) << "one answer per Enter";
    EXPECT_EQ(window.View("TextVurl")->text, " " + std::to_string(kLines - 1));
    EXPECT_EQ(window.View("TextUser")->text, "");
    EXPECT_TRUE(display.AlertHistory().empty());
}

TEST_F(AppHarness, BrainChosenWhileTheWindowIsMidAnswerLoadsAfterIt)
{
    std::filesystem::copy_file(Brain("second.brn"), folder + "/second.brn");
    Start({ Brain("greeter.brn") });
    display.PressShortcut('L');
    Settle();
    ASSERT_TRUE(display.Panel()->SetDirectory(folder));
    // "box" answers with a report: the window's thread waits in it, holding its lock.
    Say("box");
    ASSERT_EQ(display.Alerts().size(), 1u);
    ASSERT_TRUE(display.ChooseFile("second.brn"));
    Settle();
    EXPECT_EQ(Window().title, "Vurl - Greeter") << "the load waits for the window";
    ASSERT_TRUE(display.PressAlertButton("Okay"));
    Settle();
    EXPECT_EQ(Window().title, "Vurl - Second");
    Say("hello");
    EXPECT_EQ(Text("TextVurl"), "Hello from the second brain.");
}

TEST_F(AppHarness, AlertsOnBothThreadsAreUpTogether)
{
    Start();
    display.PressShortcut('A'); // the About box, on the application's thread
    display.PressEnter(); // the no-brain warning, on the window's thread
    Settle();
    std::vector<kit::AlertState> alerts = display.Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    for (const kit::AlertState& alert : alerts)
        kit::input::AnswerAlert(alert.id, 0);
    Settle();
    EXPECT_TRUE(display.Alerts().empty());
    EXPECT_EQ(display.Panel(), nullptr);
    // Both threads go on afterwards.
    LoadBrain(Brain("greeter.brn"));
    Say("hello");
    EXPECT_EQ(Text("TextVurl"), "Hello to you.");
}

} // namespace
