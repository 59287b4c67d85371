#pragma once
// Vurl's command line, read by the GNU conventions before any display starts.

#include <string>
#include <vector>

struct CommandLine {
    // Reads the options: -h/--help and -V/--version print on standard output and ask for an
    // exit (status 1 if that output could not be written); --display=DISPLAY chooses the
    // display; a usage error (an unknown option, a wrong or missing value, "-" as a brain)
    // prints one line and where help is on standard error and asks for exit status 2; "--"
    // ends the options. Every other argument names a document, in order.
    static CommandLine Read(int argc, char** argv);

    bool exit = false; // the work is done: exit with `status` without starting a display
    int status = 0;
    std::string display; // desktop, terminal or line from --display; empty when not given
    std::vector<std::string> documents;
};
