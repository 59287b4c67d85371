#include "app/BrainWatch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "kit/messaging/WakePipe.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a folder's events can say about the file: it was written, a save finished (a close
// after writing, or a file renamed or moved onto its name), or it went away.
constexpr uint32_t kWritten = IN_MODIFY | IN_CREATE;
constexpr uint32_t kSaveEnded = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr uint32_t kGone = IN_DELETE | IN_MOVED_FROM;

// A path's folder and last name; the folder is "." for a bare name.
std::pair<std::string, std::string> Split(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return { ".", path };
    return { slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1) };
}

} // namespace

BrainWatch::BrainWatch(const std::string& path, std::function<void()> saved)
    : saved(std::move(saved))
    , stop(std::make_unique<kit::WakePipe>())
{
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0 || !stop->IsValid()) {
        problem = path + ": " + std::strerror(errno);
        return;
    }
    std::vector<std::pair<std::string, std::string>> places { Split(path) };
    // A link's target is what an editor that follows links rewrites.
    if (char* real = realpath(path.c_str(), nullptr)) {
        if (std::string target = real; target != path)
            places.push_back(Split(target));
        std::free(real);
    }
    for (const auto& [folder, name] : places) {
        const int descriptor = inotify_add_watch(inotify, folder.c_str(),
            kWritten | kSaveEnded | kGone | IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF);
        if (descriptor < 0) {
            // The folder holding the name as given must be there; a link's target is a bonus.
            if (watched.empty()) {
                problem = folder + ": " + std::strerror(errno);
                return;
            }
            continue;
        }
        watched.push_back({ descriptor, name });
    }
    thread = std::thread([this] { Run(); });
}

BrainWatch::~BrainWatch()
{
    if (thread.joinable()) {
        stop->Wake();
        thread.join();
    }
    if (inotify >= 0)
        close(inotify);
}

void BrainWatch::Run()
{
    // When the file counts as saved, while a change is waiting to settle.
    bool waiting = false;
    Clock::time_point due {};
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    for (;;) {
        int timeout = -1;
        if (waiting) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd fds[2] = { { stop->ReadEnd(), POLLIN, 0 }, { inotify, POLLIN, 0 } };
        const int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            return;
        if (ready == 0 && waiting) {
            waiting = false;
            saved();
            continue;
        }
        if (!(fds[1].revents & POLLIN))
            continue;
        ssize_t got;
        while ((got = read(inotify, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                for (const Watched& place : watched) {
                    if (event->wd != place.descriptor || event->len == 0 || place.name != event->name)
                        continue;
                    if (event->mask & (kSaveEnded | kWritten)) {
                        waiting = true;
                        due = Clock::now() + (event->mask & kSaveEnded ? kSettled : kStillOpen);
                    }
                    // A file that went away is loaded once it is back; nothing is there to load.
                    if (event->mask & kGone)
                        waiting = false;
                }
            }
        }
    }
}
