// How long vurl takes from the start of its process to the first paint of its window, and from
// Enter to the answer painted, beside a minimal Qt form with the same widgets (QtForm.cpp), and
// the peak resident memory of the whole run. Needs DISPLAY: bench/startup/run starts a private
// Xvfb with openbox. A paint is what the X server's Damage extension reports drawn into the
// program's window; the keys are typed through XTEST, as a keyboard would. Each run starts the
// program, waits for its first paint and for its window to fall quiet, types a line and Enter,
// waits for the answer field to be painted, closes the window with the close box's message and
// reads the peak from the exited process's resource usage.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "bench/OtherPrograms.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the Computer field stands in both windows (QtForm.cpp copies vurl's layout): the
// answer is painted when a drawing touches these rows.
constexpr int kAnswerTop = 27;
constexpr int kAnswerBottom = 49;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class Server {
public:
    bool Open()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return false;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
        if (!damage || !damage->present || !test || !test->present)
            return false;
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        // Every window made at the top, the programs' own and the window manager's frames.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = Atom(connection_, "_NET_WM_PID");
        protocols_ = Atom(connection_, "WM_PROTOCOLS");
        deleteWindow_ = Atom(connection_, "WM_DELETE_WINDOW");
        ReadKeyboard(setup);
        xcb_flush(connection_);
        return h_ && i_ && return_;
    }

    // What one run saw; the times from the fork.
    struct Run {
        double paint = 0;
        double enter = 0;
        long peakKiB = 0;
    };

    bool Measure(char* const* command, Run& run)
    {
        windows_.clear();
        const Clock::time_point start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execv(command[0], command);
            _exit(127);
        }
        xcb_window_t window = 0;
        Clock::time_point painted;
        const bool shown = Wait(std::chrono::seconds(10), [&](xcb_window_t drawn, const xcb_rectangle_t&) {
            window = drawn;
            painted = Clock::now();
            return true;
        });
        bool answered = false;
        Clock::time_point enter, answer;
        if (shown) {
            // Whatever the program does once it is shown (the blinking cursor aside) is done
            // before the keys come.
            Quiet(std::chrono::milliseconds(300));
            Key(h_);
            Key(i_);
            Quiet(std::chrono::milliseconds(300));
            enter = Clock::now();
            Key(return_);
            answered = Wait(std::chrono::seconds(5), [&](xcb_window_t drawn, const xcb_rectangle_t& area) {
                if (drawn != window || area.y >= kAnswerBottom || area.y + area.height <= kAnswerTop)
                    return false;
                answer = Clock::now();
                return true;
            });
        }
        if (!shown) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return false;
        }
        Close(window);
        // A program that stays (it asks first, say) is ended after five seconds, and the run fails.
        int status = 0;
        rusage usage {};
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(5);
        while (wait4(child, &status, WNOHANG, &usage) == 0) {
            if (Clock::now() > giveUp) {
                kill(child, SIGKILL);
                wait4(child, &status, 0, &usage);
                break;
            }
            ::usleep(1000);
        }
        run.paint = std::chrono::duration<double>(painted - start).count();
        run.enter = std::chrono::duration<double>(answer - enter).count();
        run.peakKiB = usage.ru_maxrss;
        return answered && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    // Handles the events until `drawn` takes a drawing in a program's window or the time is up.
    template <typename Drawn>
    bool Wait(Clock::duration limit, Drawn&& drawn)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        pollfd socket { xcb_get_file_descriptor(connection_), POLLIN, 0 };
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool done = Handle(event, drawn);
                std::free(event);
                if (done)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(connection_))
                return false;
            ::poll(&socket, 1, int(std::min<long>(left.count(), 1000)));
        }
    }

    // Until nothing but the User field (its cursor blinks) has been drawn for `quiet`.
    void Quiet(Clock::duration quiet)
    {
        while (Wait(quiet, [](xcb_window_t, const xcb_rectangle_t& area) { return area.y < kAnswerBottom; })) { }
    }

    template <typename Drawn>
    bool Handle(xcb_generic_event_t* event, Drawn& drawn)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->override_redirect)
                return false;
            const xcb_damage_damage_t damage = xcb_generate_id(connection_);
            xcb_damage_create(connection_, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            xcb_flush(connection_);
            windows_[created->window] = -1;
            return false;
        }
        if (type != damageEvent_)
            return false;
        const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        return Programs(damage->drawable) && drawn(damage->drawable, damage->area);
    }

    // Whether a window is a program's own: Qt names its process on its windows, the window
    // manager leaves its frames unnamed.
    bool Programs(xcb_window_t window)
    {
        auto found = windows_.find(window);
        if (found == windows_.end())
            return false;
        if (found->second < 0) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_,
                xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            found->second = reply && xcb_get_property_value_length(reply) == 4 ? 1 : 0;
            std::free(reply);
        }
        return found->second == 1;
    }

    void Key(xcb_keycode_t key)
    {
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = deleteWindow_;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    // The keys that type h, i and Return, unshifted.
    void ReadKeyboard(const xcb_setup_t* setup)
    {
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        if (!mapping)
            return;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int key = 0; key < count; ++key) {
            const xcb_keysym_t symbol = symbols[key * mapping->keysyms_per_keycode];
            xcb_keycode_t* into = symbol == 'h' ? &h_ : symbol == 'i' ? &i_ : symbol == 0xff0d ? &return_ : nullptr;
            if (into && *into == 0)
                *into = xcb_keycode_t(setup->min_keycode + key);
        }
        std::free(mapping);
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    xcb_atom_t pidAtom_ = 0, protocols_ = 0, deleteWindow_ = 0;
    xcb_keycode_t h_ = 0, i_ = 0, return_ = 0;
    // The windows made at the top: 1 a program's, 0 not, -1 not asked yet.
    std::map<xcb_window_t, int> windows_;
};

Server* Opened()
{
    static Server* const server = [] {
        auto* opened = new Server;
        return opened->Open() ? opened : nullptr;
    }();
    return server;
}

void Startup(benchmark::State& state, std::vector<std::string> command)
{
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    if (Opened() == nullptr) {
        state.SkipWithError("no X server with Damage and XTEST (DISPLAY); bench/startup/run starts one");
        return;
    }
    Server::Run run;
    for (auto _ : state) {
        if (!Opened()->Measure(argv.data(), run)) {
            state.SkipWithError("no paint, no answer painted, or the program did not exit cleanly");
            return;
        }
        state.SetIterationTime(run.paint);
    }
    state.counters["enter_ms"] = run.enter * 1000;
    state.counters["peak_MiB"] = double(run.peakKiB) / 1024;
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
    // The form paints the answer the sample brain gives to the line typed, "hi".
    Register("qt_form", { QT_FORM_PROGRAM, "Hi yourself. Have you brought any seeds?" });
    const auto others = OtherPrograms(argc, argv, "name=program[,argument...]");
    if (!others)
        return 2;
    for (const auto& [name, line] : *others) {
        std::vector<std::string> command;
        for (size_t start = 0; start <= line.size();) {
            const size_t end = std::min(line.find(',', start), line.size());
            command.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        Register(name, command);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
