// How long a program takes from its start to its first full frame in a terminal: the program
// runs on a pseudo-terminal of 80 x 24 and the time is taken at the last output it writes
// before it falls quiet, waiting for a key (a quiet 100 ms counts as done). vurl's terminal
// display, with the sample brain, is measured beside a minimal curses program that draws a box.

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
    double seconds = 0;
    size_t bytes = 0;
};

// Starts `command` on a new pseudo-terminal and times it; false when it wrote nothing.
bool TimeFirstFrame(const std::vector<const char*>& command, Frame& frame)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return false;
    winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    const char* slaveName = ptsname(master);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int slave = open(slaveName, O_RDWR);
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        setenv("TERM", "xterm-256color", 1);
        setenv("VURL_DISPLAY", "terminal", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execv(command[0], const_cast<char* const*>(command.data()));
        _exit(127);
    }
    Clock::time_point last = start;
    const Clock::time_point deadline = start + std::chrono::seconds(10);
    char buffer[65536];
    for (;;) {
        pollfd output { master, POLLIN, 0 };
        const int timeout = frame.bytes == 0 ? 1000 : 100;
        if (poll(&output, 1, timeout) <= 0) {
            if (frame.bytes > 0 || Clock::now() > deadline)
                break;
            continue;
        }
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        last = Clock::now();
        frame.bytes += size_t(got);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(master);
    frame.seconds = std::chrono::duration<double>(last - start).count();
    return frame.bytes > 0;
}

void FirstFrame(benchmark::State& state, std::vector<const char*> command)
{
    command.push_back(nullptr);
    size_t bytes = 0;
    for (auto _ : state) {
        Frame frame;
        if (!TimeFirstFrame(command, frame)) {
            state.SkipWithError("the program wrote nothing");
            return;
        }
        state.SetIterationTime(frame.seconds);
        bytes = frame.bytes;
    }
    state.counters["bytes"] = double(bytes);
}

void Register(const std::string& name, std::vector<const char*> command)
{
    benchmark::RegisterBenchmark(("FirstFrame/" + name).c_str(), FirstFrame, command)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(40);
}

} // namespace

// Arguments after the benchmark's own options add other vurl programs to compare, each as
// name=program; they get the sample brain too.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Register("vurl", { VURL_PROGRAM, VURL_SOURCE_DIR "/brains/juniper.brn" });
    Register("curses_box", { CURSES_BOX_PROGRAM });
    for (int i = 1; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        if (equals == nullptr || equals == argv[i]) {
            std::fprintf(stderr, "%s: %s is not name=program\n", argv[0], argv[i]);
            return 2;
        }
        Register(std::string(argv[i], size_t(equals - argv[i])), { equals + 1, VURL_SOURCE_DIR "/brains/juniper.brn" });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
