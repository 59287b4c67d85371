// The line mode's cost per line, through the real vurl program: a conversation of N lines is
// piped into `vurl juniper.brn`, the answers go to /dev/null, and the whole run is timed. The
// per_line counter is the run's time divided by N, so a cost per line that grows with the
// lines before it shows as per_line growing with N.

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Lines the sample brain answers from each of its kinds of block, none of which ends the talk.
std::string Conversation(int lines)
{
    static const char* const kLines[] = { "hello", "what is your name?", "i like roses", "how are you?",
        "the weather is nice today", "hi" };
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::string(kLines[i % 6]) + (i % 3 == 0 ? "" : " " + std::to_string(i)) + "\n";
    return text;
}

// Runs `program` with the sample brain and `input` written into its standard input through a
// pipe; true when it exits 0.
bool RunVurl(const std::string& program, const std::string& input)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe[0], 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), "vurl", VURL_SOURCE_DIR "/brains/juniper.brn", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe[0]);
    std::thread writer([&] {
        for (size_t done = 0; done < input.size();) {
            const ssize_t wrote = write(pipe[1], input.data() + done, input.size() - done);
            if (wrote <= 0)
                break;
            done += size_t(wrote);
        }
        close(pipe[1]);
    });
    int status = 0;
    waitpid(child, &status, 0);
    writer.join();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PipedLines(benchmark::State& state, const std::string& program)
{
    const int lines = int(state.range(0));
    const std::string input = Conversation(lines);
    for (auto _ : state) {
        if (!RunVurl(program, input)) {
            state.SkipWithError("vurl did not exit cleanly");
            return;
        }
    }
    state.counters["per_line"] = benchmark::Counter(
        double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Register(const std::string& name, const std::string& program)
{
    benchmark::RegisterBenchmark(("PipedLines/" + name).c_str(), PipedLines, program)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

// Arguments after the benchmark's own options add other vurl programs to compare, each as
// name=program.
int main(int argc, char** argv)
{
    // A vurl that stops reading leaves the writer with a broken pipe: a failed run, not a crash.
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    Register("vurl", VURL_PROGRAM);
    for (int i = 1; i < argc; ++i) {
        const std::string other = argv[i];
        const size_t equals = other.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "%s: %s is not name=program\n", argv[0], argv[i]);
            return 2;
        }
        Register(other.substr(0, equals), other.substr(equals + 1));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
