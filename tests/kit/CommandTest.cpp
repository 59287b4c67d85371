// Outside commands: what they read, where they run, who is told, and that a signal reaches them.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "kit/display/Command.h"
#include "kit/headless/HeadlessDisplay.h"

namespace {

// Records the hooks, and whether the command's mark was already there when each was called.
class RecordingDisplay : public kit::HeadlessDisplay {
public:
    explicit RecordingDisplay(std::string mark)
        : mark_(std::move(mark))
    {
    }
    void CommandStarting() override { calls.push_back(Seen("starting")); }
    void CommandFinished() override { calls.push_back(Seen("finished")); }
    std::vector<std::string> calls;

private:
    std::string Seen(const char* hook) const { return std::string(hook) + (access(mark_.c_str(), F_OK) == 0 ? "+" : "-"); }
    std::string mark_;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vurl-command-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        mark = folder + "/mark";
        kit::Display::Install(&display);
        // Lines waiting on the program's own input, which no command may take.
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], "conversation\n", 13), 13);
        close(ends[1]);
        savedInput = dup(STDIN_FILENO);
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
    }
    void TearDown() override
    {
        dup2(savedInput, STDIN_FILENO);
        close(savedInput);
        kit::Display::Install(nullptr);
        std::system(("rm -rf " + folder).c_str());
    }

    std::string folder, mark;
    RecordingDisplay display { "" };
    int savedInput = -1;
};

TEST_F(CommandTest, RunsAwayFromTheProgramsInputInItsOwnGroup)
{
    struct Row {
        const char* name;
        std::string command;
        int exitStatus;
        std::string written;
    };
    const std::string out = folder + "/out";
    const int spare = open("/dev/null", O_RDONLY); // without O_CLOEXEC
    ASSERT_GE(spare, 3);
    const std::vector<Row> rows = {
        { "exit status", "exit 3", 3, "" },
        { "reads nothing of the program's input", "cat > " + out, 0, "" },
        { "leads its own process group",
            "read -r _ _ _ _ group _ < /proc/$$/stat; [ \"$group\" = $$ ] && echo own > " + out, 0, "own\n" },
        { "signals unblocked", "kill -INT $$; echo survived > " + out, -SIGINT, "" },
        { "none of the program's descriptors", "[ -e /proc/$$/fd/" + std::to_string(spare) + " ] || echo closed > " + out, 0, "closed\n" },
    };
    // The calling thread blocks SIGINT, as a program's threads may.
    sigset_t interrupt, saved;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &saved);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        unlink(out.c_str());
        const int status = kit::RunCommand(row.command.c_str());
        if (row.exitStatus >= 0) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), row.exitStatus);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), -row.exitStatus);
        }
        EXPECT_EQ(Slurp(out), row.written);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    close(spare);
    std::string left(64, '\0');
    EXPECT_EQ(read(STDIN_FILENO, left.data(), left.size()), 13) << "a command took the program's input";
}

TEST_F(CommandTest, TellsTheDisplayBeforeAndAfter)
{
    RecordingDisplay recording(mark);
    kit::Display::Install(&recording);
    kit::RunCommand(("touch " + mark).c_str());
    EXPECT_EQ(recording.calls, (std::vector<std::string> { "starting-", "finished+" }));
}

TEST_F(CommandTest, ASignalReachesTheCommandAndWhatItStarted)
{
    const std::string child = folder + "/child";
    int status = 0;
    std::thread runner([&] {
        status = kit::RunCommand(("sleep 60 & echo $! > " + child + "; touch " + mark + "; wait").c_str());
    });
    while (access(mark.c_str(), F_OK) != 0)
        std::this_thread::yield();
    kit::SignalCommands(SIGTERM);
    runner.join();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // The shell's own child got it too: it is gone, or a zombie waiting for its new parent.
    std::string pid = Slurp(child);
    ASSERT_FALSE(pid.empty());
    pid.pop_back();
    const auto ended = [&] {
        const std::string stat = Slurp("/proc/" + pid + "/stat");
        return stat.empty() || stat.find(") Z ") != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(ended()) << "the command's own child is still running";
    // Nothing is running any more, so this reaches nobody.
    kit::SignalCommands(SIGTERM);
}

// With the descriptor table full a command cannot get /dev/null for its input: it must not
// run with the program's input instead. With one descriptor free it runs as always.
TEST_F(CommandTest, FullDescriptorTableNeverHandsTheCommandTheProgramsInput)
{
    const std::string out = folder + "/out";
    rlimit saved { };
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct Row {
        const char* name;
        int free; // descriptors left free
        bool runs;
    };
    const Row rows[] = {
        { "none free", 0, false },
        { "one free", 1, true },
    };
    // Once with descriptors to spare, so that UndefinedBehaviorSanitizer has checked the
    // display's type already: its check needs a pipe, which a full table cannot give it.
    kit::RunCommand("true");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        unlink(out.c_str());
        // Fills the table up to a limit just above what is open now.
        std::vector<int> filling;
        int fd;
        while ((fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0 && fd < 64)
            filling.push_back(fd);
        if (fd >= 0)
            close(fd);
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(filling.empty() ? 64 : filling.back() + 1);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
        for (int i = 0; i < row.free && !filling.empty(); ++i) {
            close(filling.back());
            filling.pop_back();
        }
        const int status = kit::RunCommand(("cat > " + out + "; echo ran >> " + out).c_str());
        setrlimit(RLIMIT_NOFILE, &saved);
        for (int open : filling)
            close(open);
        if (row.runs) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(Slurp(out), "ran\n") << "the command read something";
        } else {
            EXPECT_EQ(status, -1) << "a command that cannot start is a failed one, as for std::system";
            EXPECT_EQ(access(out.c_str(), F_OK), -1) << "the command ran";
        }
    }
    std::string left(64, '\0');
    EXPECT_EQ(read(STDIN_FILENO, left.data(), left.size()), 13) << "a command took the program's input";
}

} // namespace
