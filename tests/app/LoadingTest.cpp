// Brains arriving from the open panel, from a drop and from a launch, and files that are
// not brains at all.

#include "AppHarness.h"

namespace {

const std::vector<std::string> kEmptyBrainReports = {
    "INTERPRETER ERROR\n\nName marker not found: n>>",
    "INTERPRETER ERROR\n\nVersion marker not found: v>>",
    "INTERPRETER ERROR\n\nBrain scripting language version not supported: ",
};

TEST_F(AppHarness, LoadsABrainChosenInThePanel)
{
    std::filesystem::create_directory(folder + "/inner");
    std::filesystem::copy_file(Brain("greeter.brn"), folder + "/greeter.brn");
    std::filesystem::copy_file(Brain("second.brn"), folder + "/inner/second.brn");
    WriteFile("notes.txt", "not a brain");
    Start();

    ASSERT_TRUE(display.ChooseMenuItem("File", "Load Brain"));
    Settle();
    std::shared_ptr<kit::PanelSession> panel = display.Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->AllowsMultipleSelection());
    ASSERT_TRUE(panel->SetDirectory(folder));
    std::vector<std::string> names;
    for (const kit::PanelEntry& entry : panel->List())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string> { "inner", "greeter.brn" }));

    ASSERT_TRUE(display.ChooseFile("greeter.brn"));
    Settle();
    EXPECT_EQ(display.Panel(), nullptr);
    EXPECT_EQ(Window().title, "Vurl - Greeter");
    Say("hello");
    EXPECT_EQ(Text("TextVurl"), "Hello to you.");

    // The panel is kept and shown again; a second brain replaces the first.
    display.PressShortcut('L');
    Settle();
    ASSERT_TRUE(display.EnterFolder("inner"));
    ASSERT_TRUE(display.ChooseFile("second.brn"));
    Settle();
    EXPECT_EQ(Window().title, "Vurl - Second");
    Say("hello");
    EXPECT_EQ(Text("TextVurl"), "Hello from the second brain.");
}

TEST_F(AppHarness, CancelledPanelChangesNothing)
{
    Start({ Brain("greeter.brn") });
    display.PressShortcut('L');
    Settle();
    ASSERT_TRUE(display.CancelPanel());
    Settle();
    EXPECT_EQ(Window().title, "Vurl - Greeter");
    EXPECT_TRUE(display.Alerts().empty());
}

struct Arrival {
    const char* name;
    bool launch; // else a drop on the window
    std::vector<std::string> brains;
    std::string title;
};

void PrintTo(const Arrival& row, std::ostream* out)
{
    *out << row.name;
}

class ArrivalTest : public AppHarness, public ::testing::WithParamInterface<Arrival> { };

TEST_P(ArrivalTest, LoadsTheFirstFileOnly)
{
    std::vector<std::string> paths;
    for (const std::string& brain : GetParam().brains)
        paths.push_back(Brain(brain));
    if (GetParam().launch) {
        Start(paths);
    } else {
        Start();
        display.Drop(paths);
        Settle();
    }
    EXPECT_EQ(Window().title, GetParam().title);
    EXPECT_TRUE(display.AlertHistory().empty());
}

INSTANTIATE_TEST_SUITE_P(AppHarness, ArrivalTest,
    ::testing::Values(Arrival { "Launch", true, { "greeter.brn" }, "Vurl - Greeter" },
        Arrival { "LaunchWithTwo", true, { "second.brn", "greeter.brn" }, "Vurl - Second" },
        Arrival { "Drop", false, { "greeter.brn" }, "Vurl - Greeter" },
        Arrival { "DropOfTwo", false, { "greeter.brn", "second.brn" }, "Vurl - Greeter" }),
    [](const ::testing::TestParamInfo<Arrival>& info) { return std::string(info.param.name); });

TEST_F(AppHarness, DropWithoutFilesIsIgnored)
{
    Start({ Brain("greeter.brn") });
    display.Drop({});
    Settle();
    EXPECT_EQ(Window().title, "Vurl - Greeter");
    EXPECT_TRUE(display.AlertHistory().empty());
}

TEST_F(AppHarness, EmptyFileIsLoadedWithItsReportsInOrder)
{
    Start({ WriteFile("empty.brn", "") });
    EXPECT_EQ(DismissReports(), kEmptyBrainReports);
    EXPECT_EQ(Window().title, "Vurl - ");
    for (const kit::AlertState& report : display.AlertHistory()) {
        EXPECT_EQ(report.title, "Vurl");
        EXPECT_EQ(report.buttons, std::vector<std::string> { "Okay" });
        EXPECT_EQ(report.type, B_WARNING_ALERT);
    }
    // A brain with problems is still a brain: Enter reaches the interpreter, not the warning.
    Say("hello");
    EXPECT_EQ(DismissReports(), std::vector<std::string> { "INTERPRETER ERROR\n\nFile is of zero length." });
}

} // namespace
