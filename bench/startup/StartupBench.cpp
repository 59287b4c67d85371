// How long vurl takes from the start of its process to its window being shown on the X
// server (the window's MapNotify), and its peak resident memory over the whole run.
//   StartupBench <runs> <vurl> [arguments...]      (needs DISPLAY, e.g. under Xvfb)
// Each run starts vurl, waits for its window, closes it with the close box's message and
// reads the peak from the exited process's resource usage.

#include <algorithm>
#include <chrono>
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
    double milliseconds = 0;
    long peakKiB = 0;
};

bool Measure(xcb_connection_t* connection, char** command, Run& run)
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
    run.milliseconds = std::chrono::duration<double, std::milli>(shown - start).count();
    run.peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <runs> <vurl> [arguments...]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "%s: no X server (DISPLAY)\n", argv[0]);
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<Run> results;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (!Measure(connection, argv + 2, run)) {
            std::fprintf(stderr, "%s: run %d: no window, or vurl did not exit cleanly\n", argv[0], i + 1);
            return 1;
        }
        results.push_back(run);
    }
    auto median = [&](auto field) {
        std::vector<double> values;
        for (const Run& run : results)
            values.push_back(double(field(run)));
        std::sort(values.begin(), values.end());
        return std::make_pair(values[values.size() / 2], std::make_pair(values.front(), values.back()));
    };
    const auto time = median([](const Run& run) { return run.milliseconds; });
    const auto peak = median([](const Run& run) { return run.peakKiB; });
    std::printf("runs: %d\n", runs);
    std::printf("start to window shown: median %.1f ms (min %.1f, max %.1f)\n", time.first, time.second.first,
        time.second.second);
    std::printf("peak resident memory: median %.1f MiB (min %.1f, max %.1f)\n", peak.first / 1024,
        peak.second.first / 1024, peak.second.second / 1024);
    xcb_disconnect(connection);
    return 0;
}
