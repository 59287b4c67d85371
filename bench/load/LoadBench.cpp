// Loading a brain, through the real vurl program: `vurl BRAIN </dev/null` loads the brain named
// at the start and ends at the end of its input, so a run is the start, the load and the end.
// Beside it ReadLoop.cpp, which reads the same file into one buffer with read() and ends. Each
// runs with a brain of 16 MiB (the largest vurl loads) and with a brain of a few lines, whose
// figures are the program's start and end alone; the load is the difference. Peak memory is
// the child's ru_maxrss, so the text's copies show beside the program's base.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/OtherPrograms.h"

namespace {

constexpr size_t kLargest = 16 * 1024 * 1024;

// A brain of exactly `size` bytes (at least its header and else block): partial blocks, then
// the else block, padded with line feeds after it.
std::string Brain(size_t size)
{
    const std::string head = "n>> Loaded\nv>> 5\n";
    const std::string tail = "e>>\nr>> Anything.\n<<<\n";
    std::string body;
    for (int k = 0; head.size() + body.size() + tail.size() + 64 < size; ++k)
        body += "p>> topic " + std::to_string(k) + "\nr>> About topic " + std::to_string(k) + ".\n<<<\n";
    std::string brain = head + body + tail;
    if (brain.size() < size)
        brain.append(size - brain.size(), '\n');
    return brain;
}

std::string WriteBrain(const char* name, size_t size)
{
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/vurl-load-bench-"
        + std::to_string(getpid()) + "-" + name + ".brn";
    std::ofstream(path, std::ios::binary) << Brain(size);
    return path;
}

// Runs `program path` with standard input, output and error on /dev/null; true when it exits 0.
bool Run(const std::string& program, const std::string& path, long& peakKiB)
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage { };
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return false;
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Load(benchmark::State& state, const std::string& program, const std::string* path)
{
    long peakKiB = 0;
    for (auto _ : state) {
        if (!Run(program, *path, peakKiB)) {
            state.SkipWithError("the program did not exit cleanly");
            return;
        }
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
}

} // namespace

// Arguments after the benchmark's own options add other programs to compare, each as
// name=program (another build of vurl, say).
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, std::string>> programs { { "vurl", VURL_PROGRAM },
        { "read_loop", VURL_READ_LOOP } };
    const auto others = OtherPrograms(argc, argv);
    if (!others)
        return 2;
    programs.insert(programs.end(), others->begin(), others->end());
    static const std::string large = WriteBrain("16MiB", kLargest);
    static const std::string small = WriteBrain("small", 0);
    for (const auto& [name, program] : programs) {
        for (const auto& [size, path] : { std::pair { "16MiB", &large }, std::pair { "small", &small } })
            benchmark::RegisterBenchmark(("Load/" + name + "/" + size).c_str(), Load, program, path)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(large.c_str());
    std::remove(small.c_str());
    return 0;
}
