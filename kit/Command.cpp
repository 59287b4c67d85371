#include "Command.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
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
static_assert(std::atomic<pid_t>::is_always_lock_free, "read from signal handlers");

int Record(pid_t group)
{
    for (int i = 0; i < kSlots; ++i) {
        pid_t none = 0;
        if (running[i].compare_exchange_strong(none, group))
            return i;
    }
    return -1;
}

// The descriptor of the controlling terminal when this program's group is in its
// foreground (so it may hand the terminal on), else -1.
int ForegroundTerminal()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (isatty(fd) && tcgetpgrp(fd) == getpgrp())
            return fd;
    return -1;
}

// Starts `command` in a group of its own, in the terminal's foreground when `terminal` is
// not -1; the child's pid, or -1.
pid_t Spawn(const char* command, int terminal)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its own group, so a signal can reach it and whatever it starts in one call.
    posix_spawnattr_setpgroup(&attributes, 0);
    // In the terminal's foreground, as a shell runs a command: one that opens the terminal
    // (a pager, stty) would be stopped in the background and never end, and Ctrl+C then
    // interrupts the command, not Vurl. Set before its standard input is replaced.
    if (terminal >= 0)
        posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);
    // Its own input, so it never eats the conversation's lines or keys.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // None of the program's own descriptors (the wake pipes, a desktop connection).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The signals a thread of ours blocks are none of the command's business; those the
    // program ignores (nohup) stay ignored, as for any child.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

    char shell[] = "/bin/sh", dashC[] = "-c";
    char* const argv[] = { shell, dashC, const_cast<char*>(command), nullptr };
    pid_t child = -1;
    if (posix_spawn(&child, shell, &actions, &attributes, argv, environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

// Takes the terminal's foreground back for this program's group once the command is done.
void TakeTerminalBack(int terminal)
{
    // A group in the background may set the foreground only with SIGTTOU blocked.
    sigset_t ttou, saved;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &saved);
    tcsetpgrp(terminal, getpgrp());
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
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
    int terminal = ForegroundTerminal();
    pid_t child = Spawn(command, terminal);
    if (child < 0 && terminal >= 0) {
        terminal = -1; // the terminal refused: the command runs in the background instead
        child = Spawn(command, terminal);
    }
    if (child > 0) {
        const int slot = Record(child);
        // Waits without reaping first, so the group's number cannot be reused while a signal
        // handler may still send to it.
        siginfo_t info;
        while (waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
        if (slot >= 0)
            running[slot] = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        if (terminal >= 0)
            TakeTerminalBack(terminal);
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

namespace {

void EndWithCommands(int signal)
{
    const int saved = errno;
    SignalCommands(signal);
    // Then ends the program the way the signal would have, so its parent sees the signal.
    std::signal(signal, SIG_DFL);
    raise(signal);
    errno = saved;
}

} // namespace

void EndCommandsWithProgram()
{
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction old { };
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue; // nohup, or a background job: it stays ignored
        struct sigaction end { };
        end.sa_handler = EndWithCommands;
        sigemptyset(&end.sa_mask);
        sigaction(signal, &end, nullptr);
    }
}

} // namespace kit
