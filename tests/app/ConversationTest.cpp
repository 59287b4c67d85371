// A person talking to Vurl: the say-it flow, the no-brain warning, reports, the About box
// and every way to quit.

#include "tests/app/AppHarness.h"

namespace {

// The rows run in one application and one conversation, so each row starts from the state the
// previous row left behind.
TEST_F(AppHarness, AnswersEachLineFromTheLoadedBrain)
{
    Start();
    LoadBrain(Brain("greeter.brn"));
    EXPECT_EQ(Window().title, "Vurl - Greeter");

    struct Row {
        const char* name;
        std::string line;
        std::string answer;
    };
    const Row rows[] = {
        { "exact stimulus, any case", "HeLLo", "Hello to you." },
        { "question falls to the question block", "what now?", "I cannot say." },
        { "statement falls to the statement block", "It rains", "Tell me more." },
        { "empty line is a statement", "", "Tell me more." },
        { "user's word echoed", "nice weather today", " You said weather about the weather." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Say(row.line);
        EXPECT_EQ(Text("TextVurl"), row.answer);
        // The next row depends on this: Type takes no view name, so its line reaches the User
        // field only if that field is empty and still has the focus.
        EXPECT_EQ(Text("TextUser"), "");
        EXPECT_EQ(Window().focus, "TextUser");
        EXPECT_TRUE(display.Alerts().empty());
    }
}

TEST_F(AppHarness, BundledSampleBrainHoldsAConversation)
{
    // The brain comes in as a launch document, and AlertHistory also holds alerts already
    // dismissed, so it shows that loading raised no report at all. The front() call in the failure
    // message runs only when the expectation fails, so never on an empty history.
    Start({ std::string(VURL_SOURCE_DIR) + "/brains/juniper.brn" });
    EXPECT_EQ(Window().title, "Vurl - Juniper");
    EXPECT_TRUE(display.AlertHistory().empty()) << display.AlertHistory().front().text;
    for (const char* line : { "hello", "What is your name?", "I like rain", "bye for now" }) {
        SCOPED_TRACE(line);
        Say(line);
        EXPECT_TRUE(display.Alerts().empty());
        // Only a non-empty answer is required, so the sample brain's wording can change without
        // breaking this test.
        EXPECT_NE(Text("TextVurl"), "");
    }
}

// Covers the ways to dismiss the warning in a single run. The first three rows must act as Cancel
// and leave the panel closed; the last two must act as Load and open it.
TEST_F(AppHarness, EnterWithoutABrainOnlyWarns)
{
    struct Row {
        const char* name;
        std::function<bool(kit::HeadlessDisplay&)> dismiss;
        bool panelShown;
    };
    const Row rows[] = {
        { "Cancel", [](kit::HeadlessDisplay& d) { return d.PressAlertButton("Cancel"); }, false },
        { "Escape", [](kit::HeadlessDisplay& d) { return d.PressAlertEscape(); }, false },
        { "closed by the window manager, as Cancel", [](kit::HeadlessDisplay& d) { return d.CloseAlert(); },
            false },
        { "Load", [](kit::HeadlessDisplay& d) { return d.PressAlertButton("Load"); }, true },
        { "Enter presses Load, the last button", [](kit::HeadlessDisplay& d) { return d.PressAlertEnter(); },
            true },
    };
    Start();
    // Typed once for all the rows: each later Enter sends the same text again, which works only
    // because the warning leaves the User field untouched.
    display.Type("hi there");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        display.PressEnter();
        Settle();

        std::vector<kit::AlertState> alerts = display.Alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "LoadWarning");
        EXPECT_EQ(alerts[0].text, "There is currently no brain loaded.");
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "Cancel", "Load" }));
        EXPECT_EQ(alerts[0].type, B_WARNING_ALERT);
        // An index into the buttons above: 0 is "Cancel", which is why the Escape row expects no
        // panel.
        EXPECT_EQ(alerts[0].escapeButton, 0);

        ASSERT_TRUE(row.dismiss(display));
        Settle();
        EXPECT_TRUE(display.Alerts().empty());
        EXPECT_EQ(display.Panel() != nullptr, row.panelShown);
        EXPECT_EQ(Text("TextUser"), "hi there") << "the line is kept for after the brain is loaded";
        EXPECT_EQ(Text("TextVurl"), "");
        // Closes the panel the Load rows opened; left up, it would let the last row pass without
        // Enter having opened anything. The result is not checked because the Cancel rows have no
        // panel to close.
        display.CancelPanel();
        Settle();
    }
}

TEST_F(AppHarness, ReportDuringAnAnswerComesBeforeTheFieldsAreCleared)
{
    Start();
    LoadBrain(WriteFile("empty.brn", ""));
    // An empty file still counts as a loaded brain, but it raises three reports. They have to be
    // dismissed first, or the single-alert check below would count them too.
    EXPECT_EQ(DismissReports().size(), 3u);

    display.Type("anything");
    display.PressEnter();
    // The kit counts as idle while an alert waits for its button, so this returns in the middle of
    // the answer and the fields can be examined before they are cleared.
    Settle();
    std::vector<kit::AlertState> alerts = display.Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Vurl");
    EXPECT_EQ(alerts[0].text, "INTERPRETER ERROR\n\nFile is of zero length.");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "Okay" });
    EXPECT_EQ(alerts[0].type, B_WARNING_ALERT);
    EXPECT_EQ(Text("TextUser"), "anything") << "the window is still waiting for the answer";

    ASSERT_TRUE(display.PressAlertButton("Okay"));
    Settle();
    EXPECT_EQ(Text("TextVurl"), "");
    EXPECT_EQ(Text("TextUser"), "");
}

// The box text arrives as an alert with the same heading as an interpreter error, and the answer
// field stays empty. The report is dismissed before the field is read, since an open report holds
// the answer up.
TEST_F(AppHarness, BoxResponseShowsItsTextAsAReport)
{
    Start();
    LoadBrain(Brain("greeter.brn"));
    Say("box");
    EXPECT_EQ(DismissReports(), std::vector<std::string> { "INTERPRETER ERROR\n\nA box for you." });
    EXPECT_EQ(Text("TextVurl"), "");
}

TEST_F(AppHarness, AboutBoxShowsTheAboutText)
{
    const std::string expected
        = "Vurl (a chat program that answers from a brain of stimulus and response rules)\n"
          "\n"
          "Vurl Version: 2.1.0\n"
          "Interpreter Version: 5.1.0\n"
          "Date: July 30, 1999\n"
          "\n"
          "Author: the Vurl developers\n"
          "E-mail: none published; see the README that comes with Vurl\n"
          "Website: none yet; the README that comes with Vurl is the home page\n";
    Start();
    for (bool byShortcut : { false, true }) {
        SCOPED_TRACE(byShortcut ? "Ctrl+A" : "File > About Vurl");
        // The shortcut is given in lower case here and as 'Q' in the quit tests, so the display
        // has to accept either case.
        if (byShortcut)
            display.PressShortcut('a');
        else
            ASSERT_TRUE(display.ChooseMenuItem("File", "About Vurl"));
        Settle();
        std::vector<kit::AlertState> alerts = display.Alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "AboutInfo");
        EXPECT_EQ(alerts[0].text, expected);
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "Okay" });
        EXPECT_EQ(alerts[0].type, B_INFO_ALERT);
        // Dismissed in each round, so that the second way of opening the box again finds exactly
        // one alert.
        ASSERT_TRUE(display.PressAlertButton("Okay"));
        Settle();
    }
}

struct QuitPath {
    // Also becomes the test's name through the generator at the instantiation, so it must be
    // unique and hold only letters, digits or underscores.
    const char* name;
    // The display is a protected member of the fixture, out of reach of these lambdas, so the test
    // body passes it in.
    std::function<void(AppHarness&, kit::HeadlessDisplay&)> act;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuitPath; without it a failing row would be printed as raw bytes.
void PrintTo(const QuitPath& row, std::ostream* out)
{
    *out << row.name;
}

class QuitTest : public AppHarness, public ::testing::WithParamInterface<QuitPath> { };

TEST_P(QuitTest, EndsTheApplication)
{
    Start({ Brain("greeter.brn") });
    GetParam().act(*this, display);
    ASSERT_TRUE(display.WaitForQuit());
    // Joining here means Run has returned before the windows are checked, and TearDown then finds
    // no joinable thread and goes straight to deleting be_app.
    runner.join();
    EXPECT_TRUE(display.Windows().empty());
}

INSTANTIATE_TEST_SUITE_P(AppHarness, QuitTest,
    ::testing::Values(QuitPath { "FileQuit",
                          [](AppHarness&, kit::HeadlessDisplay& d) { d.ChooseMenuItem("File", "Quit"); } },
        QuitPath { "CtrlQ", [](AppHarness&, kit::HeadlessDisplay& d) { d.PressShortcut('Q'); } },
        QuitPath { "CloseBox", [](AppHarness&, kit::HeadlessDisplay& d) { d.PressCloseBox(); } },
        QuitPath { "AnswerThatQuits",
            [](AppHarness&, kit::HeadlessDisplay& d) {
                // The greeter brain answers this line and then ends the application, so the quit
                // comes from the interpreter's answer and not from the window or menu.
                d.Type("bye");
                d.PressEnter();
            } }),
    [](const ::testing::TestParamInfo<QuitPath>& info) { return std::string(info.param.name); });

TEST_F(AppHarness, AnswerThatQuitsIsShownBeforeTheEnd)
{
    Start({ Brain("greeter.brn") });
    display.Type("bye");
    display.PressEnter();
    ASSERT_TRUE(display.WaitForQuit());
    runner.join();
    // After the quit there is no main window left for Text to read, so the answer is taken from
    // the state the display kept of the window as it closed.
    const kit::WindowState last = display.LastClosedWindow();
    ASSERT_NE(last.View("TextVurl"), nullptr);
    EXPECT_EQ(last.View("TextVurl")->text, "Goodbye, then.");
}

TEST_F(AppHarness, NothingTypedOnceQuitIsUnderWayIsAnswered)
{
    // Under load the kit once looked idle between the quit request and the windows' end,
    // and a line typed then was answered.
    Start({ Brain("greeter.brn") });
    display.PressShortcut('Q');
    Settle();
    EXPECT_TRUE(display.Windows().empty()) << "idle only once the window has ended";
    // The greeter brain would answer this with "Hello to you.", so the empty answer field checked
    // at the end shows that the line never reached it.
    display.Type("hello");
    display.PressEnter();
    ASSERT_TRUE(display.WaitForQuit());
    runner.join();
    EXPECT_EQ(display.LastClosedWindow().View("TextVurl")->text, "");
}

TEST_F(AppHarness, QuittingWithAnAlertUpClosesIt)
{
    Start();
    // With no brain loaded, Enter raises the warning even when the User field is empty.
    display.PressEnter();
    Settle();
    ASSERT_EQ(display.Alerts().size(), 1u);
    // Posted directly to the application, as TearDown does, while the warning still waits for a
    // button.
    be_app->PostMessage(B_QUIT_REQUESTED);
    ASSERT_TRUE(display.WaitForQuit());
    runner.join();
    EXPECT_TRUE(display.Alerts().empty());
    // Load is the button that opens the panel, so an alert closed by quitting must not count as a
    // press of it.
    EXPECT_EQ(display.Panel(), nullptr) << "closing the warning must not open the panel";
}

} // namespace
