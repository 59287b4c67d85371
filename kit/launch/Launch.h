#pragma once
// Starts the kit for a program: chooses and installs the display, and keeps the files
// named on the command line as the documents the program is opened with.
//
// Lines piped or redirected into standard input (a pipe, a file, a socket) get the plain
// line mode. Otherwise the display is the desktop one when a desktop session is reachable,
// else the full-screen terminal one when standard input and output are a terminal that can
// address its cursor (not TERM=dumb), else the plain line mode (standard input read line by
// line, answers on standard output); when an unknown TERM (or none) is why a terminal gets the
// line mode, one line on standard error says so. A display the program names (its option,
// ProgramInfo::displayOption), or else its environment variable set to desktop, terminal or
// line (ProgramInfo::displayVariable), forces one. A folder on standard input counts as
// redirected, so the line mode reports that it cannot be read.

#include <memory>
#include <string>
#include <vector>

#include "kit/display/Display.h"
#include "kit/support/ProgramInfo.h"

namespace kit {

class Launch {
public:
    // `argc` and `argv` are what the desktop toolkit may read; `program` is what the displays
    // and the messages here say of the program; `documents` are the files the program is
    // opened with; `display` is "desktop", "terminal" or "line" when the program's command
    // line chose one, else empty.
    Launch(int& argc, char** argv, const ProgramInfo& program, std::vector<std::string> documents,
        const std::string& display = {});
    ~Launch();
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // False when no display could start; the reason has been printed on standard error.
    bool Ready() const { return display_ != nullptr; }
    // Before the run: why no display started; after it: what the display says (Display::ExitStatus).
    int ExitStatus() const { return display_ ? display_->ExitStatus() : exitStatus_; }

private:
    std::unique_ptr<Display> display_;
    int exitStatus_ = 0;
};

} // namespace kit
