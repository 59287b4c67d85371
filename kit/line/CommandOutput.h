#pragma once
// While an outside command runs, takes over the program's standard output descriptor, so
// that what the command prints goes elsewhere (the line mode's standard error, keeping
// standard output for the answers), and ends with a line feed, so the next line written
// there starts a line of its own.

#include <memory>
#include <thread>

namespace kit {

class WakePipe;

class CommandOutput {
public:
    // `from` is the descriptor commands inherit as their output; `to` where it goes instead.
    CommandOutput(int from, int to);
    ~CommandOutput();
    CommandOutput(const CommandOutput&) = delete;
    CommandOutput& operator=(const CommandOutput&) = delete;

    // Call just before a command starts: `from` is a pipe carried to `to` from then on. False,
    // and `from` left as it is, when no pipe could be made (a full descriptor table).
    bool Begin();
    // Call once the command has ended: carries what it printed, adds a line feed when its last
    // byte was not one, and gives `from` back. What a command left running in the background
    // prints later is not carried.
    void End();

private:
    void Carry(int pipe);

    const int from_;
    const int to_;
    int saved_ = -1; // `from` as it was, while a command runs
    std::unique_ptr<WakePipe> stop_;
    std::thread carrier_;
    bool endsLine_ = true; // the last byte carried was a line feed, or none was carried
};

} // namespace kit
