// Every odd file a person might load, through the same path as a real load (a drop, which
// runs RefsReceived): each gets a clear report or a sound load, and a file that cannot be
// used leaves the loaded brain in place.

#include <sys/stat.h>
#include <unistd.h>

#include "AppHarness.h"
#include "File.h"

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
    bool readFails = false;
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
    if (row.readFails)
        BFile::SetReadFaultForTesting(B_IO_ERROR);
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
            "Hello to you.", {}, true },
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

} // namespace
