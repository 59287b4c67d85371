// The line mode's cost per line, through the real vurl program: a conversation of N lines is
// piped into `vurl juniper.brn` and its answers are read from a pipe, as in
// `cat lines | vurl juniper.brn | cat`, and the whole run is timed. The per_line counter is the
// run's time divided by N, so a cost per line that grows with the lines before it shows as
// per_line growing with N; the run of one line is the start and the end alone. Beside it, LineEcho.cpp: a program that answers each line by
// echoing it and flushing, the least any line mode costs.

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "bench/OtherPrograms.h"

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
// pipe, its standard output read from another; true when it exits 0 and answered every line.
bool RunVurl(const std::string& program, const std::string& input, int lines)
{
    int pipe[2], answers[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        close(pipe[0]);
        close(pipe[1]);
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe[0], 0);
        dup2(answers[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(program.c_str(), "vurl", VURL_SOURCE_DIR "/brains/juniper.brn", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe[0]);
    close(answers[1]);
    int answered = 0;
    std::thread reader([&] {
        char buffer[65536];
        for (ssize_t got; (got = read(answers[0], buffer, sizeof buffer)) > 0;)
            for (ssize_t i = 0; i < got; ++i)
                answered += buffer[i] == '\n';
        close(answers[0]);
    });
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
    reader.join();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && answered == lines;
}

void PipedLines(benchmark::State& state, const std::string& program)
{
    const int lines = int(state.range(0));
    const std::string input = Conversation(lines);
    for (auto _ : state) {
        if (!RunVurl(program, input, lines)) {
            state.SkipWithError("vurl did not exit cleanly with an answer to every line");
            return;
        }
    }
    state.counters["per_line"] = benchmark::Counter(
        double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Register(const std::string& name, const std::string& program)
{
    benchmark::RegisterBenchmark(("PipedLines/" + name).c_str(), PipedLines, program)
        ->Arg(1)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

// Arguments after the benchmark's own options add other vurl programs to compare, each as
// name=program. The echo ignores the brain it is given.
int main(int argc, char** argv)
{
    // A vurl that stops reading leaves the writer with a broken pipe: a failed run, not a crash.
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    Register("vurl", VURL_PROGRAM);
    Register("echo", VURL_ECHO);
    const auto others = OtherPrograms(argc, argv);
    if (!others)
        return 2;
    for (const auto& [name, program] : *others)
        Register(name, program);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
