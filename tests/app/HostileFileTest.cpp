// Every odd file a person might load, through the same path as a real load (a drop, which
// runs RefsReceived): each gets a clear report or a sound load, and a file that cannot be
// used leaves the loaded brain in place.

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "kit/storage/File.h"
#include "tests/app/AppHarness.h"

namespace {

const std::vector<std::string> kNoMarkers = {
    "INTERPRETER ERROR\n\nName marker not found: n>>",
    "INTERPRETER ERROR\n\nVersion marker not found: v>>",
    "INTERPRETER ERROR\n\nBrain scripting language version not supported: ",
};
const std::string kKept = "Vurl - Greeter";

class HostileFileTest;

struct Hostile {
    const char* name;
    // Makes the file in the test's folder and answers the path to load; empty skips the row.
    std::function<std::string(HostileFileTest&)> make;
    std::vector<std::string> reports;
    std::string title;
    // A line said afterwards, its answer and the reports it gives.
    std::string line = "hello";
    std::string answer = "Hello to you.";
    std::vector<std::string> lineReports = {};
    off_t readFailsFrom = -1; // reads of the file's bytes from there on fail (none when -1)
};

void PrintTo(const Hostile& row, std::ostream* out)
{
    *out << row.name;
}

class HostileFileTest : public AppHarness, public ::testing::WithParamInterface<Hostile> {
public:
    std::string Write(const std::string& name, const std::string& contents)
    {
        return WriteFile(name, contents);
    }
    const std::string& Folder() const { return folder; }
};

TEST_P(HostileFileTest, GetsAReportOrASoundLoad)
{
    const Hostile& row = GetParam();
    const std::string path = row.make(*this);
    if (path.empty())
        GTEST_SKIP() << "cannot be made here";
    Start({ Brain("greeter.brn") });
    if (row.readFailsFrom >= 0)
        BFile::SetReadFaultForTesting(B_IO_ERROR, row.readFailsFrom);
    LoadBrain(path);
    BFile::SetReadFaultForTesting(B_OK);
    EXPECT_EQ(DismissReports(), row.reports);
    EXPECT_EQ(Window().title, row.title);
    Say(row.line);
    EXPECT_EQ(DismissReports(), row.lineReports);
    EXPECT_EQ(Text("TextVurl"), row.answer);
}

const std::string kLongName(100000, 'N');

INSTANTIATE_TEST_SUITE_P(AppHarness, HostileFileTest,
    ::testing::Values(
        Hostile { "EmptyFile", [](HostileFileTest& t) { return t.Write("empty.brn", ""); }, kNoMarkers,
            "Vurl - ", "hello", "", { "INTERPRETER ERROR\n\nFile is of zero length." } },
        Hostile { "BinaryFile",
            [](HostileFileTest& t) {
                return t.Write("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
            },
            kNoMarkers, "Vurl - ", "hello", "", { "INTERPRETER ERROR\n\nElse marker not found: e>>" } },
        Hostile { "TextEndsAtTheFirstNul",
            [](HostileFileTest& t) {
                return t.Write(
                    "half.brn", std::string("n>> Half\nv>> 5\n") + '\0' + "s>> hello\nr>> hidden\n<<<\n");
            },
            {}, "Vurl - Half", "hello", "", { "INTERPRETER ERROR\n\nElse marker not found: e>>" } },
        Hostile { "NoFinalLineFeed",
            [](HostileFileTest& t) {
                return t.Write("tail.brn", "v>> 5.1\ns>> hello\nr>> Hi there\n<<<\nn>> Tail");
            },
            {}, "Vurl - Tail", "hello", "Hi there" },
        Hostile { "CarriageReturns",
            [](HostileFileTest& t) {
                return t.Write("dos.brn", "n>> Dos\r\nv>> 5.1\r\ns>> hello\r\nr>> Hi there \r\n<<<\r\n");
            },
            { "INTERPRETER ERROR\n\nBrain scripting language version not supported: 5.1\r" }, "Vurl - Dos\r",
            "hello", "Hi there" },
        Hostile { "VeryLongName",
            [](HostileFileTest& t) { return t.Write("long.brn", "n>> " + kLongName + "\nv>> 5\n"); }, {},
            "Vurl - " + kLongName, "hello", "", { "INTERPRETER ERROR\n\nElse marker not found: e>>" } },
        Hostile { "FiftyMegabytes",
            [](HostileFileTest& t) {
                std::string path = t.Write("huge.brn", "n>> Huge\n");
                std::filesystem::resize_file(path, 50u << 20);
                return path;
            },
            { "The file \"huge.brn\" was not loaded: it is larger than 16 MiB, far more than any brain "
              "needs." },
            kKept },
        Hostile { "ReadFails",
            [](HostileFileTest& t) { return t.Write("faulty.brn", "n>> Faulty\nv>> 5\n"); },
            { "The file \"faulty.brn\" was not loaded: it could not be read." }, kKept, "hello",
            "Hello to you.", {}, 0 },
        // Once loaded as the half before the error, as if it were the whole brain.
        Hostile { "ReadFailsPartWay",
            [](HostileFileTest& t) {
                return t.Write("half-read.brn", "n>> Faulty\nv>> 5\ne>>\nr>> Only half of me.\n<<<\n");
            },
            { "The file \"half-read.brn\" was not loaded: it could not be read." }, kKept, "hello",
            "Hello to you.", {}, 11 },
        Hostile { "Unreadable",
            [](HostileFileTest& t) {
                std::string path = t.Write("locked.brn", "n>> Locked\nv>> 5\n");
                chmod(path.c_str(), 0);
                return access(path.c_str(), R_OK) == 0 ? std::string() : path; // root reads it anyway
            },
            {}, kKept },
        Hostile { "Folder",
            [](HostileFileTest& t) {
                std::filesystem::create_directory(t.Folder() + "/folder.brn");
                return t.Folder() + "/folder.brn";
            },
            {}, kKept },
        Hostile { "FifoWithNoWriter",
            [](HostileFileTest& t) {
                std::string path = t.Folder() + "/pipe.brn";
                return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
            },
            {}, kKept },
        Hostile { "EndlessDevice", [](HostileFileTest&) { return std::string("/dev/zero"); }, {}, kKept },
        Hostile { "Missing", [](HostileFileTest& t) { return t.Folder() + "/missing.brn"; }, {}, kKept },
        Hostile { "LinkToABrain",
            [](HostileFileTest& t) {
                std::string target = t.Write("real.brn", "n>> Linked\nv>> 5\ne>>\nr>> Via a link.\n<<<\n");
                std::filesystem::create_symlink(target, t.Folder() + "/link.brn");
                return t.Folder() + "/link.brn";
            },
            {}, "Vurl - Linked", "hello", "Via a link." },
        Hostile { "DanglingLink",
            [](HostileFileTest& t) {
                std::filesystem::create_symlink(t.Folder() + "/gone", t.Folder() + "/dangling.brn");
                return t.Folder() + "/dangling.brn";
            },
            {}, kKept }),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST_F(AppHarness, FileThatVanishesBeforeItIsReadIsIgnored)
{
    const std::string path = WriteFile("brief.brn", "n>> Brief\nv>> 5\n");
    Start({ Brain("greeter.brn") });
    display.PressShortcut('L');
    Settle();
    ASSERT_TRUE(display.Panel()->SetDirectory(folder));
    // The About box keeps the application's thread busy, so the choice waits in its queue.
    display.PressShortcut('A');
    Settle();
    ASSERT_TRUE(display.ChooseFile("brief.brn"));
    std::filesystem::remove(path);
    ASSERT_TRUE(display.PressAlertButton("Okay"));
    Settle();
    EXPECT_TRUE(display.Alerts().empty());
    EXPECT_EQ(Window().title, kKept);
}

// A file rewritten in place while it is read (cut to its start, then written whole) is read
// again until two readings agree: never loaded as the half the first reading saw.
TEST_F(AppHarness, FileRewrittenWhileItIsReadIsReadAgainWhole)
{
    const std::string rewritten = "n>> Rewritten\ne>>\nr>> All of me.\n<<<\nv>> 5.1\n";
    const std::string path = WriteFile("changing.brn", "n>> Before\nv>> 5\n");
    Start({ Brain("greeter.brn") });
    std::atomic<int> readings { 0 };
    BFile::SetReadHookForTesting([&](off_t position, size_t&) -> status_t {
        if (position == 0) {
            const int reading = ++readings;
            if (reading == 1)
                std::ofstream(path, std::ios::trunc) << rewritten.substr(0, 8);
            else if (reading == 2)
                std::ofstream(path, std::ios::trunc) << rewritten;
        }
        return B_OK;
    });
    LoadBrain(path);
    BFile::SetReadHookForTesting(nullptr);
    EXPECT_EQ(DismissReports(), std::vector<std::string> {});
    EXPECT_EQ(Window().title, "Vurl - Rewritten");
    EXPECT_GE(readings.load(), 4) << "two readings that agree after the two that changed";
    Say("hello");
    EXPECT_EQ(Text("TextVurl"), "All of me.");
}

// The confirming reading is compared with the first a part at a time; a rewrite to the same
// size comes while it is under way, after its first parts agreed, and changes the name at the
// start and the answer at the end: the brain is read again and loaded whole as rewritten,
// never as the old start with the new end that this reading saw.
TEST_F(AppHarness, FileRewrittenDuringItsConfirmingReadingIsReadAgainWhole)
{
    const auto brain = [](const std::string& name, const std::string& answer) {
        std::string text = "n>> " + name + "\nv>> 5\n";
        for (int k = 0; text.size() < 300 * 1024; ++k)
            text += "p>> filler " + std::to_string(k) + "\nr>> Filler.\n<<<\n";
        return text + "e>>\nr>> " + answer + "\n<<<\n";
    };
    const std::string path = WriteFile("midway.brn", brain("Before", "Old end."));
    const std::string rewritten = brain("Latest", "New end.");
    Start({ Brain("greeter.brn") });
    std::atomic<int> readings { 0 };
    std::atomic<bool> rewrote { false };
    BFile::SetReadHookForTesting([&](off_t position, size_t&) -> status_t {
        if (position == 0)
            ++readings;
        else if (readings == 2 && position >= 128 * 1024 && !rewrote.exchange(true))
            std::ofstream(path, std::ios::binary | std::ios::trunc) << rewritten;
        return B_OK;
    });
    LoadBrain(path);
    BFile::SetReadHookForTesting(nullptr);
    EXPECT_TRUE(rewrote.load()) << "the second reading went a part at a time";
    EXPECT_EQ(DismissReports(), std::vector<std::string> {});
    EXPECT_EQ(Window().title, "Vurl - Latest");
    EXPECT_GE(readings.load(), 4) << "read again after the reading the rewrite cut through";
    Say("hello");
    EXPECT_EQ(Text("TextVurl"), "New end.");
}

TEST_F(AppHarness, FileThatKeepsChangingWhileItIsReadIsReported)
{
    const std::string path = WriteFile("restless.brn", "n>> Restless 0\nv>> 5\n");
    Start({ Brain("greeter.brn") });
    std::atomic<int> readings { 0 };
    // Every reading finds other words of the same size: no two ever agree.
    BFile::SetReadHookForTesting([&](off_t position, size_t&) -> status_t {
        if (position == 0)
            std::ofstream(path, std::ios::trunc) << "n>> Restless " << ++readings % 10 << "\nv>> 5\n";
        return B_OK;
    });
    LoadBrain(path);
    BFile::SetReadHookForTesting(nullptr);
    EXPECT_EQ(DismissReports(),
        std::vector<std::string> { "The file \"restless.brn\" was not loaded: it kept changing while it was read." });
    EXPECT_EQ(Window().title, kKept);
    EXPECT_GT(readings.load(), 2) << "read again before it was reported";
}

// Another program rewrites the brain in place, in two writes, over and over, while it is
// loaded again and again: each load is the whole brain or a report, never a part of it (the
// version line comes last, so a brain cut anywhere is reported as missing it). At full speed
// the file is empty, half or whole about a third of the time each, and a load is reported;
// with a quarter of a second between the rewrites, a load finds the brain whole.
TEST_F(AppHarness, BrainRewrittenOverAndOverIsLoadedWholeOrReported)
{
    const std::string brain = "n>> Whole\ne>>\nr>> " + std::string(6000, 'w') + "\n<<<\nv>> 5.1\n";
    const std::string path = WriteFile("busy.brn", brain);
    Start({ Brain("greeter.brn") });
    std::atomic<bool> stop { false };
    std::atomic<int> pauseMs { 0 };
    std::thread writer([&] {
        const size_t half = brain.size() / 2;
        while (!stop) {
            const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0)
                break;
            bool written = write(fd, brain.data(), half) == ssize_t(half);
            written = written && write(fd, brain.data() + half, brain.size() - half) == ssize_t(brain.size() - half);
            close(fd);
            if (!written)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs.load()));
        }
    });
    const std::vector<std::string> keptChanging {
        "The file \"busy.brn\" was not loaded: it kept changing while it was read."
    };
    int whole = 0;
    for (int load = 0; load < 12; ++load) {
        SCOPED_TRACE(load);
        if (load == 4)
            pauseMs = 250;
        LoadBrain(path);
        const std::vector<std::string> reports = DismissReports();
        if (reports.empty()) {
            ++whole;
            EXPECT_EQ(Window().title, "Vurl - Whole");
        } else {
            EXPECT_EQ(reports, keptChanging);
        }
    }
    stop = true;
    writer.join();
    EXPECT_GT(whole, 0) << "a file left alone between rewrites is loaded";
}

} // namespace
