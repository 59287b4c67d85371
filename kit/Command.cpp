#include "Command.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Display.h"

extern char** environ;

namespace kit {
namespace {

// The process groups of the commands running now, readable from a signal handler. Every
// window may run one at a time; more than this many at once go unrecorded (and unsignalled).
constexpr int kSlots = 64;
std::atomic<pid_t> running[kSlots];

int Record(pid_t group)
{
    for (int i = 0; i < kSlots; ++i) {
        pid_t none = 0;
        if (running[i].compare_exchange_strong(none, group))
            return i;
    }
    return -1;
}

pid_t Spawn(const char* command)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its own input, so it never eats the conversation's lines or keys.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Its own group, so a signal can reach it and whatever it starts in one call.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The program's own handlers and blocked signals are none of the command's business.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char shell[] = "/bin/sh", dashC[] = "-c";
    char* const argv[] = { shell, dashC, const_cast<char*>(command), nullptr };
    pid_t child = -1;
    if (posix_spawn(&child, shell, &actions, &attributes, argv, environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

} // namespace

int RunCommand(const char* command)
{
    if (command == nullptr)
        return 1; // as std::system(nullptr): a shell is there
    Display* display = Display::IsInstalled() ? &Display::Current() : nullptr;
    if (display)
        display->CommandStarting();

    int status = -1;
    const pid_t child = Spawn(command);
    if (child > 0) {
        const int slot = Record(child);
        // Waits without reaping first, so the group's number cannot be reused while a signal
        // handler may still send to it.
        siginfo_t info;
        while (waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
        if (slot >= 0)
            running[slot] = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }

    if (display)
        display->CommandFinished();
    return status;
}

void SignalCommands(int signal)
{
    for (std::atomic<pid_t>& group : running)
        if (const pid_t id = group.load(); id > 0)
            kill(-id, signal);
}

} // namespace kit
