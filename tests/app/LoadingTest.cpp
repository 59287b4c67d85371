// Brains arriving from the open panel, from a drop and from a launch, and files that are
// not brains at all.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/storage/File.h"
#include "tests/FifoWriter.h"
#include "tests/app/AppHarness.h"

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

// A brain named at the start that cannot be loaded is said in an alert, whatever the
// reason (a file chosen later that cannot be opened is ignored, as designed), and Vurl goes
// on without a brain.
class LaunchFailureTest;

struct LaunchFailure {
    const char* name;
    // Makes what is named in the test's folder and answers its path; empty skips the row.
    std::function<std::string(LaunchFailureTest&)> make;
    std::string report;
    off_t readFailsFrom = -1;
};

void PrintTo(const LaunchFailure& row, std::ostream* out)
{
    *out << row.name;
}

class LaunchFailureTest : public AppHarness, public ::testing::WithParamInterface<LaunchFailure> {
public:
    std::string Write(const std::string& name, const std::string& contents) { return WriteFile(name, contents); }
    const std::string& Folder() const { return folder; }
};

TEST_P(LaunchFailureTest, IsReportedAndVurlGoesOnWithoutABrain)
{
    const LaunchFailure& row = GetParam();
    const std::string path = row.make(*this);
    if (path.empty())
        GTEST_SKIP() << "cannot be made here";
    if (row.readFailsFrom >= 0)
        BFile::SetReadFaultForTesting(B_IO_ERROR, row.readFailsFrom);
    Start({ path });
    BFile::SetReadFaultForTesting(B_OK);
    EXPECT_EQ(DismissReports(), std::vector<std::string> { row.report });
    EXPECT_EQ(Window().title, "Vurl");
    Say("hello");
    ASSERT_EQ(display.Alerts().size(), 1u);
    EXPECT_EQ(display.Alerts()[0].text, "There is currently no brain loaded.");
}

INSTANTIATE_TEST_SUITE_P(AppHarness, LaunchFailureTest,
    ::testing::Values(
        LaunchFailure { "Missing", [](LaunchFailureTest& t) { return t.Folder() + "/missing.brn"; },
            "The file \"missing.brn\" was not loaded: it does not exist." },
        LaunchFailure { "Folder",
            [](LaunchFailureTest& t) {
                std::filesystem::create_directory(t.Folder() + "/folder.brn");
                return t.Folder() + "/folder.brn";
            },
            "The file \"folder.brn\" was not loaded: it is a folder." },
        LaunchFailure { "Unreadable",
            [](LaunchFailureTest& t) {
                std::string path = t.Write("locked.brn", "n>> Locked\nv>> 5\n");
                chmod(path.c_str(), 0);
                return access(path.c_str(), R_OK) == 0 ? std::string() : path; // root reads it anyway
            },
            "The file \"locked.brn\" was not loaded: you have no permission to read it." },
        LaunchFailure { "Device", [](LaunchFailureTest&) { return std::string("/dev/zero"); },
            "The file \"zero\" was not loaded: it is not a file." },
        LaunchFailure { "TooLarge",
            [](LaunchFailureTest& t) {
                std::string path = t.Write("huge.brn", "n>> Huge\n");
                std::filesystem::resize_file(path, (16u << 20) + 1);
                return path;
            },
            "The file \"huge.brn\" was not loaded: it is larger than 16 MiB, far more than any brain needs." },
        LaunchFailure { "ReadFailsPartWay",
            [](LaunchFailureTest& t) {
                return t.Write("faulty.brn", "n>> Faulty\nv>> 5\ne>>\nr>> Half.\n<<<\n");
            },
            "The file \"faulty.brn\" was not loaded: it could not be read.", 12 }),
    [](const ::testing::TestParamInfo<LaunchFailure>& info) { return std::string(info.param.name); });

// A named pipe or a process substitution (`vurl <(cat b.brn)`) at the start is read like a
// file: to its writer's end, whenever the writer comes.
TEST_F(AppHarness, PipesNamedAtTheStartAreReadLikeFiles)
{
    std::ifstream in(Brain("greeter.brn"), std::ios::binary);
    const std::string greeter((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // A process substitution: a pipe the shell has filled, named through /dev/fd.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], greeter.data(), greeter.size()), ssize_t(greeter.size()));
    close(ends[1]);
    Start({ "/dev/fd/" + std::to_string(ends[0]) });
    close(ends[0]);
    EXPECT_TRUE(display.AlertHistory().empty());
    EXPECT_EQ(Window().title, "Vurl - Greeter");
}

TEST_F(AppHarness, NamedPipeAtTheStartWaitsForItsWriter)
{
    const std::string fifo = folder + "/pipe.brn";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer comes after Vurl has started reading.
    std::thread writer = WriteToFifo(fifo, "n>> Piped\nv>> 5.1\ne>>\nr>> Through a pipe.\n<<<\n", FifoPace::ByteAtATime);
    Start({ fifo });
    writer.join();
    Settle();
    EXPECT_TRUE(display.AlertHistory().empty());
    EXPECT_EQ(Window().title, "Vurl - Piped");
    Say("hello");
    EXPECT_EQ(Text("TextVurl"), "Through a pipe.");
}

// A brain of `size` bytes whose last block answers "the very end": blocks of filler, then
// line feeds up to the size.
std::string BrainEndingAt(size_t size)
{
    const std::string head = "n>> Big\nv>> 5\n";
    const std::string tail = "p>> the very end\nr>> Found at the end.\n<<<\ne>>\nr>> Else.\n<<<\n";
    std::string brain = head;
    for (int k = 0; brain.size() + tail.size() + 64 < size; ++k)
        brain += "p>> filler " + std::to_string(k) + "\nr>> Filler.\n<<<\n";
    brain.append(size - brain.size() - tail.size(), '\n');
    return brain + tail;
}

struct WholeLoad {
    const char* name;
    std::function<std::string()> text; // made when the row runs: one row is 16 MiB
    std::string title;
    std::string line;
    std::string answer;
};

void PrintTo(const WholeLoad& row, std::ostream* out)
{
    *out << row.name;
}

class WholeLoadTest : public AppHarness, public ::testing::WithParamInterface<WholeLoad> { };

// A brain is read into the buffer the interpreter keeps and confirmed by a second reading a
// part at a time: what is loaded is the file to its last byte, or up to its first NUL.
TEST_P(WholeLoadTest, AnswersFromTheWholeFile)
{
    const WholeLoad& row = GetParam();
    Start({ WriteFile("whole.brn", row.text()) });
    EXPECT_EQ(DismissReports(), std::vector<std::string> {});
    EXPECT_EQ(Window().title, row.title);
    Say(row.line);
    EXPECT_EQ(Text("TextVurl"), row.answer);
}

INSTANTIATE_TEST_SUITE_P(AppHarness, WholeLoadTest,
    ::testing::Values(WholeLoad { "SeveralParts", [] { return BrainEndingAt(200 * 1024 + 7); }, "Vurl - Big",
                          "the very end", "Found at the end." },
        WholeLoad { "TheLargestLoaded", [] { return BrainEndingAt(16u << 20); }, "Vurl - Big", "the very end",
            "Found at the end." },
        WholeLoad { "EndsAtItsFirstNul",
            [] {
                return std::string(
                    "n>> Cut\nv>> 5\ne>>\nr>> Before the NUL.\n<<<\n\0p>> hidden\nr>> After.\n<<<\n", 69);
            },
            "Vurl - Cut", "hidden", "Before the NUL." }),
    [](const ::testing::TestParamInfo<WholeLoad>& info) { return std::string(info.param.name); });

// A pipe's size is not known before it is read: the largest brain loads whole from one, a
// byte more is reported.
class PipeLimitTest : public AppHarness, public ::testing::WithParamInterface<bool> { };

TEST_P(PipeLimitTest, LoadsTheLargestBrainAndReportsAByteMore)
{
    const bool over = GetParam();
    const std::string fifo = folder + "/piped.brn";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string brain = (over ? "\n" : "") + BrainEndingAt(16u << 20);
    std::thread writer([&] {
        // Vurl stops reading a pipe that holds too much: a broken pipe here, not a signal.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // Opened once Vurl reads, and never blocking a failing test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int fd;
        while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO
            && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (size_t done = 0; fd >= 0 && done < brain.size();) {
            const ssize_t wrote = write(fd, brain.data() + done, brain.size() - done);
            if (wrote <= 0)
                break;
            done += size_t(wrote);
        }
        if (fd >= 0)
            close(fd);
    });
    Start({ fifo });
    writer.join();
    Settle();
    if (over) {
        EXPECT_EQ(DismissReports(),
            std::vector<std::string> {
                "The file \"piped.brn\" was not loaded: it is larger than 16 MiB, far more than any brain needs." });
        EXPECT_EQ(Window().title, "Vurl");
        return;
    }
    EXPECT_EQ(DismissReports(), std::vector<std::string> {});
    EXPECT_EQ(Window().title, "Vurl - Big");
    Say("the very end");
    EXPECT_EQ(Text("TextVurl"), "Found at the end.");
}

INSTANTIATE_TEST_SUITE_P(AppHarness, PipeLimitTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "AByteOver" : "TheLargest"); });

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
