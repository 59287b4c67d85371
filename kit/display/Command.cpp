#include "kit/display/Command.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/display/Display.h"

extern char** environ;

namespace kit {
namespace {

// Whom a signal for each command running now goes to, readable from a signal handler: a
// process group (a positive number), or one process (its pid, negated) for a command that
// shares the program's group. Every window may run one at a time; more than this many at
// once go unrecorded (and unsignalled).
constexpr int kSlots = 64;
std::atomic<bool> readsInput { false }; // SetCommandsReadInput
std::atomic<pid_t> running[kSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "read from signal handlers");

// After fg, for kGuardRounds of kGuardPeriod (a second in all), the terminal is given back to
// the command whenever the program has it: the shell hands the foreground to the program's
// group, sometimes once more after it has continued the group, and no signal says when, so
// it is looked at again and again.
constexpr int kGuardRounds = 100;
constexpr useconds_t kGuardPeriod = 10000; // microseconds

// The terminal whose foreground a command holds now, or -1: read from signal handlers.
std::atomic<int> heldTerminal { -1 };
static_assert(std::atomic<int>::is_always_lock_free, "read from signal handlers");

int Record(pid_t target)
{
    for (int i = 0; i < kSlots; ++i) {
        pid_t none = 0;
        if (running[i].compare_exchange_strong(none, target))
            return i;
    }
    return -1;
}

// The controlling terminal, while a command runs: standard input, output or error when one
// of them is it, else /dev/tty opened for the while (all three may be redirected).
class Terminal {
public:
    Terminal()
    {
        for (int fd = 0; fd <= 2 && fd_ < 0; ++fd)
            if (isatty(fd) && tcgetpgrp(fd) >= 0)
                fd_ = fd;
        if (fd_ < 0 && (fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) >= 0)
            opened_ = true;
    }
    ~Terminal()
    {
        if (opened_)
            close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The terminal's descriptor when this program's group is in its foreground (so it may
    // hand the terminal on), else -1.
    int Foreground() const { return fd_ >= 0 && tcgetpgrp(fd_) == getpgrp() ? fd_ : -1; }
    // Whether this program is a background job of a shell on its terminal.
    bool Background() const { return fd_ >= 0 && tcgetpgrp(fd_) != getpgrp(); }

private:
    int fd_ = -1;
    bool opened_ = false;
};

enum class Placement {
    OwnGroup, // no terminal to share
    Foreground, // its own group, given the terminal's foreground while it runs
    InJob, // the program's own group: the program is a background job, and the shell's job
           // control (stopped for the terminal, fg) must cover the command too
};

// The descriptors a command gets in place of the program's, opened before the fork: a
// child that could not open them (a full descriptor table) would run with the program's own
// instead, and read the conversation.
class Descriptors {
public:
    // `readInput`: the command reads the program's own input (SetCommandsReadInput).
    explicit Descriptors(bool readInput)
        : readInput_(readInput)
        , input_(readInput ? -1 : open("/dev/null", O_RDONLY | O_CLOEXEC))
    {
    }
    ~Descriptors()
    {
        if (input_ >= 0)
            close(input_);
    }
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;

    // False, with errno set, when they could not all be opened.
    bool Ready() const { return readInput_ || input_ >= 0; }

    // In the child: puts them in place, async-signal-safe; false when that failed.
    bool Install() const
    {
        if (readInput_)
            return true;
        // dup2 leaves the copy open across exec; a descriptor that is already standard
        // input needs its close-on-exec flag cleared instead.
        if (input_ == STDIN_FILENO)
            return fcntl(STDIN_FILENO, F_SETFD, 0) == 0;
        return dup2(input_, STDIN_FILENO) == STDIN_FILENO;
    }

private:
    bool readInput_;
    int input_;
};

// Starts `command` placed as asked and records it in `slot` (-1 when no slot was free);
// the child's pid, or -1. Between fork and exec the child makes only async-signal-safe
// calls, with every signal blocked so that none of the program's handlers runs there.
pid_t Spawn(const char* command, Placement placement, int terminal, const Descriptors& descriptors, int& slot)
{
    char shell[] = "/bin/sh", dashC[] = "-c";
    char* const argv[] = { shell, dashC, const_cast<char*>(command), nullptr };
    // The child waits at this gate until it is recorded, so that a signal meant for the
    // commands reaches it however soon after its start the signal comes.
    int gate[2];
    const bool gated = pipe2(gate, O_CLOEXEC) == 0;
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t child = fork();
    if (child == 0) {
        if (gated) {
            close(gate[1]);
            char none;
            while (read(gate[0], &none, 1) < 0 && errno == EINTR) { }
            close(gate[0]);
        }
        // Its own group, so a signal can reach it and whatever it starts in one call.
        if (placement != Placement::InJob)
            setpgid(0, 0);
        // In the terminal's foreground, as a shell runs a command: one that opens the
        // terminal (a pager, stty) would be stopped in the background and never end, and
        // Ctrl+C then interrupts the command, not the program.
        if (placement == Placement::Foreground)
            tcsetpgrp(terminal, getpid());
        // Its own input, so it never eats the conversation's lines or keys (unless the
        // display has handed it the terminal): never run without it (status 127, as for a
        // command that cannot start).
        if (!descriptors.Install())
            _exit(127);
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
    if (child > 0 && placement != Placement::InJob)
        setpgid(child, child); // also here, so a signal sent before the child ran still finds its group
    slot = child > 0 ? Record(placement == Placement::InJob ? -child : child) : -1;
    if (gated) {
        close(gate[0]);
        close(gate[1]); // opens the gate
    }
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

// Waits until `child` has ended, without reaping it, so that its number cannot be reused
// while a signal handler may still send to it. A command that holds the terminal and is
// suspended there (Ctrl+Z) suspends the program with it, as the shell expects of the job
// it started, and goes on with it in the foreground after fg.
void WaitForEnd(pid_t child, Placement placement, int terminal)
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
        if (placement != Placement::Foreground || info.si_status != SIGTSTP)
            continue; // stopped with the program's job, or from outside: goes on with it
        TakeTerminalBack(terminal);
        kill(getpid(), SIGSTOP);
        // After bg instead, the terminal stays the shell's.
        kill(-child, SIGCONT);
        for (int round = 0; round < kGuardRounds; ++round) {
            if (tcgetpgrp(terminal) == getpgrp())
                tcsetpgrp(terminal, child);
            usleep(kGuardPeriod);
        }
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
    const Terminal controlling;
    const int terminal = controlling.Foreground();
    const Placement placement = terminal >= 0 ? Placement::Foreground
        : controlling.Background()             ? Placement::InJob
                                               : Placement::OwnGroup;
    int slot = -1;
    const Descriptors descriptors(readsInput);
    const pid_t child = descriptors.Ready() ? Spawn(command, placement, terminal, descriptors, slot) : -1;
    if (!descriptors.Ready() || child < 0) {
        // As a shell says why it cannot run a command, on the command's own standard error.
        const int error = errno;
        std::fprintf(stderr, "%s: cannot run a command: %s\n", program_invocation_short_name, std::strerror(error));
        std::fflush(stderr);
    }
    if (child > 0) {
        if (placement == Placement::Foreground)
            heldTerminal = terminal;
        WaitForEnd(child, placement, terminal);
        if (slot >= 0)
            running[slot] = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        if (placement == Placement::Foreground) {
            heldTerminal = -1;
            TakeTerminalBack(terminal);
        }
    }

    if (display)
        display->CommandFinished();
    return status;
}

void SetCommandsReadInput(bool read)
{
    readsInput = read;
}

void SignalCommands(int signal)
{
    for (std::atomic<pid_t>& target : running)
        if (const pid_t id = target.load(); id != 0)
            kill(-id, signal); // a group, or the one process of a negated pid
}

void TakeTerminalFromCommands()
{
    if (const int terminal = heldTerminal.load(); terminal >= 0)
        TakeTerminalBack(terminal);
}

namespace {

void EndWithCommands(int signal)
{
    const int saved = errno;
    SignalCommands(signal);
    // A command that ignores the signal outlives us: the terminal is the shell's again, not
    // left to a group that no shell is waiting for.
    TakeTerminalFromCommands();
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
