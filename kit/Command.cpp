#include "Command.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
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

// Starts `command` in a group of its own, given the foreground of `terminal` unless that
// is -1; the child's pid, or -1. Between fork and exec the child makes only
// async-signal-safe calls, with every signal blocked so that none of the program's
// handlers runs there.
pid_t Spawn(const char* command, int terminal)
{
    char shell[] = "/bin/sh", dashC[] = "-c";
    char* const argv[] = { shell, dashC, const_cast<char*>(command), nullptr };
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t child = fork();
    if (child == 0) {
        // Its own group, so a signal can reach it and whatever it starts in one call.
        setpgid(0, 0);
        // In the terminal's foreground, as a shell runs a command: one that opens the
        // terminal (a pager, stty) would be stopped in the background and never end, and
        // Ctrl+C then interrupts the command, not Vurl.
        if (terminal >= 0)
            tcsetpgrp(terminal, getpid());
        // Its own input, so it never eats the conversation's lines or keys.
        const int input = open("/dev/null", O_RDONLY);
        if (input != STDIN_FILENO) {
            dup2(input, STDIN_FILENO);
            close(input);
        }
        // None of the program's own descriptors (the wake pipes, a desktop connection).
        closefrom(3);
        // The signals a thread of ours blocks are none of the command's business; those the
        // program ignores (nohup) stay ignored, as for any child.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(shell, argv, environ);
        _exit(127); // as the shell says of a command it cannot find
    }
    if (child > 0)
        setpgid(child, child); // also here, so a signal sent before the child ran still finds its group
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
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

// Waits until `child` has ended, without reaping it, so that its group's number cannot be
// reused while a signal handler may still send to it. A command that holds the terminal
// and is suspended there (Ctrl+Z) suspends the program with it, as the shell expects of
// the job it started, and goes on with it after fg.
void WaitForEnd(pid_t child, int terminal)
{
    for (;;) {
        siginfo_t info { };
        if (waitid(P_PID, id_t(child), &info, WEXITED | WSTOPPED | WNOWAIT) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (info.si_code != CLD_STOPPED)
            return;
        waitid(P_PID, id_t(child), &info, WSTOPPED); // takes the stop, so it is seen once
        if (terminal < 0)
            continue; // stopped from outside; whoever stopped it will go on with it
        TakeTerminalBack(terminal);
        kill(getpid(), SIGSTOP);
        // fg gave the terminal back to the program; the command has it again, and goes on.
        tcsetpgrp(terminal, child);
        kill(-child, SIGCONT);
    }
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
    const int terminal = ForegroundTerminal();
    const pid_t child = Spawn(command, terminal);
    if (child > 0) {
        const int slot = Record(child);
        WaitForEnd(child, terminal);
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
