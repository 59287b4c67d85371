// How long vurl takes from the start of its process to its window being shown on the X
// server (the window's MapNotify), and its peak resident memory over the whole run, beside a
// minimal Qt form with the same widgets (QtForm.cpp). Needs DISPLAY: bench/startup/run starts
// a private Xvfb. Each run starts the program, waits for its window, closes it with the close
// box's message and reads the peak from the exited process's resource usage.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void Close(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    std::free(xcb_request_check(connection,
        xcb_send_event_checked(
            connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message))));
}

// The next top-level window mapped, within ten seconds; 0 when none was.
xcb_window_t WaitForMap(xcb_connection_t* connection)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    pollfd socket { xcb_get_file_descriptor(connection), POLLIN, 0 };
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            if (mapped)
                return window;
        }
        ::poll(&socket, 1, 10);
    }
    return 0;
}

struct Run {
    double seconds = 0;
    long peakKiB = 0;
};

bool Measure(xcb_connection_t* connection, char* const* command, Run& run)
{
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(command[0], command);
        _exit(127);
    }
    const xcb_window_t window = WaitForMap(connection);
    const Clock::time_point shown = Clock::now();
    if (window == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return false;
    }
    Close(connection, window);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(shown - start).count();
    run.peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

xcb_connection_t* Connection()
{
    // One connection for every run, watching the root window for maps.
    static xcb_connection_t* const connection = [] {
        xcb_connection_t* opened = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(opened))
            return static_cast<xcb_connection_t*>(nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(opened)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(opened, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(opened);
        return opened;
    }();
    return connection;
}

void Startup(benchmark::State& state, std::vector<std::string> command)
{
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    if (Connection() == nullptr) {
        state.SkipWithError("no X server (DISPLAY); bench/startup/run starts one");
        return;
    }
    long peakKiB = 0;
    for (auto _ : state) {
        Run run;
        if (!Measure(Connection(), argv.data(), run)) {
            state.SkipWithError("no window, or the program did not exit cleanly");
            return;
        }
        state.SetIterationTime(run.seconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
}

double Least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}
double Most(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

// One start per repetition, so the aggregates are over starts: median, least and most.
void Register(const std::string& name, const std::vector<std::string>& command)
{
    benchmark::RegisterBenchmark(("Startup/" + name).c_str(), Startup, command)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(30)
        ->ComputeStatistics("min", Least)
        ->ComputeStatistics("max", Most)
        ->ReportAggregatesOnly(true);
}

} // namespace

// Arguments after the benchmark's own options add programs to compare, each as
// name=program[,argument...]: another build of vurl, say.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Register("vurl", { VURL_PROGRAM, VURL_SOURCE_DIR "/brains/juniper.brn" });
    Register("qt_form", { QT_FORM_PROGRAM });
    for (int i = 1; i < argc; ++i) {
        const std::string other = argv[i];
        const size_t equals = other.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "%s: %s is not name=program[,argument...]\n", argv[0], argv[i]);
            return 2;
        }
        std::vector<std::string> command;
        for (size_t start = equals + 1; start <= other.size();) {
            const size_t end = std::min(other.find(',', start), other.size());
            command.push_back(other.substr(start, end - start));
            start = end + 1;
        }
        Register(other.substr(0, equals), command);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
