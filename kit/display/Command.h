#pragma once
// Outside commands (a shell command line a program runs and waits for), run so that they
// never take the program's input and never outlive it.

namespace kit {

// Runs `command` with /bin/sh -c and waits for it; returns its wait status as std::system
// does (-1 when it could not start, said on standard error). The command reads /dev/null (or
// the program's input, see SetCommandsReadInput), never the program's input by mistake (with
// no descriptor left to open /dev/null, it does not run), writes where the program writes,
// and runs in a process group of its own, which has the terminal's foreground while it runs
// when the program had it (suspending it there suspends the program too); in a program that
// is a background job of a shell it stays in the job, so the shell's job control covers it.
// The display is told before and after (Display::CommandStarting, CommandFinished) when one
// is installed.
int RunCommand(const char* command);

// Whether commands read the program's own standard input (a display that hands them the
// terminal, as a shell would) instead of /dev/null. Off until a display turns it on.
void SetCommandsReadInput(bool read);

// Async-signal-safe: sends `signal` to every command running now: its process group, or
// the command alone when it shares the program's job.
// A program ended by a signal calls it first, so nothing it started is left behind.
void SignalCommands(int signal);

// Async-signal-safe: gives the terminal's foreground back to the program's group from a
// command that holds it. A program that ends while such a command runs calls it before it
// restores the terminal (which the background may not set: SIGTTOU would stop it), so that
// it ends with the terminal in its own group's hands, to go back to the shell.
void TakeTerminalFromCommands();

// Makes SIGINT, SIGTERM and SIGHUP (those not ignored) send themselves to the running
// commands before they end the program as they would have. A display that handles these
// signals itself installs its own handlers afterwards, and calls SignalCommands from them.
void EndCommandsWithProgram();

} // namespace kit
