#include "app/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <unistd.h>

#include "app/Version.h"
#include "kit/support/SafeText.h"

namespace {

const char kHelp[] = "Usage: vurl [OPTION]... [BRAIN]...\n"
                     "Chat with the persona of a brain file (.brn): type a line, Vurl answers.\n"
                     "\n"
                     "      --display=DISPLAY  use the display DISPLAY: desktop, terminal or line\n"
                     "                           (wins over VURL_DISPLAY)\n"
                     "  -h, --help             show this help and exit\n"
                     "      --trace            for each answer, write its phase, block and response\n"
                     "                           as FILE:LINE on standard error\n"
                     "  -V, --version          show the versions and the licence, and exit\n"
                     "      --watch=BRAIN      load BRAIN, and load it again whenever it is saved\n"
                     "      --                 take every later argument as a brain, even one that\n"
                     "                           starts with -\n"
                     "\n"
                     "Vurl opens a window on the desktop, fills the terminal when there is none,\n"
                     "and answers line by line when lines are piped in: each answer on standard\n"
                     "output, titles and alerts on standard error. Standard input is the\n"
                     "conversation, so \"-\" names no brain.\n"
                     "\n"
                     "Exit status: 0 when the conversation ended; 1 when an answer or a report\n"
                     "could not be written, the input could not be read, the line display could\n"
                     "not load the brain named, or memory ran out; 2 for a wrong command line or\n"
                     "when no display can start.\n"
                     "\n"
                     "Report bugs to the Vurl project's issue tracker, with the brain and the lines\n"
                     "that show the fault (README.md, \"Reporting bugs\"). man vurl tells more.\n";

const char kVersion[] = "vurl " VURL_VERSION "\n"
                        "interpreter " VURL_INTERPRETER_VERSION "\n"
                        "Copyright (C) 2026 the Vurl developers\n"
                        "License MIT (Expat): <https://opensource.org/license/mit>\n"
                        "This is free software: you are free to change and redistribute it.\n"
                        "There is NO WARRANTY, to the extent permitted by law.\n";

const char* const kDisplays[] = { "desktop", "terminal", "line" };

// A name from the command line, fit to stand in one line of standard error.
std::string Shown(const std::string& name)
{
    return kit::SafeText(name, kit::SinkFor(STDERR_FILENO), kit::LineBreaks::Replace);
}

// Prints `text` on standard output; 0, or 1 with a report when it could not be written.
int Print(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "vurl: write error: %s\n", std::strerror(errno));
    return 1;
}

// A usage error: its one line, and where help is, as GNU programs say them.
CommandLine UsageError(const std::string& problem)
{
    std::fprintf(stderr, "vurl: %s\nTry 'vurl --help' for more information.\n", problem.c_str());
    CommandLine line;
    line.exit = true;
    line.status = 2;
    return line;
}

// What getopt stopped at: with ':' leading its option string, it answers ':' for an option
// whose value is missing and '?' for any other fault.
enum class OptionFault { ValueMissing, Other };

OptionFault FaultOf(int code)
{
    return code == ':' ? OptionFault::ValueMissing : OptionFault::Other;
}

// The one line that says what was wrong with the option `argument` getopt stopped at.
std::string Complaint(const char* argument, int shortOption, OptionFault fault)
{
    const std::string text = argument ? argument : "";
    if (text.rfind("--", 0) == 0) {
        const std::string name = text.substr(0, text.find('='));
        if (fault == OptionFault::ValueMissing)
            return "option '" + Shown(name) + "' requires an argument";
        if (text.find('=') != std::string::npos && shortOption != 0)
            return "option '" + Shown(name) + "' takes no value";
        return "unknown option '" + Shown(text) + "'";
    }
    return "unknown option '-" + Shown(std::string(1, char(shortOption))) + "'";
}

// The display `value` names, whole or by an unambiguous start (--display=term), or "".
std::string DisplayNamed(const std::string& value)
{
    std::string found;
    for (const char* display : kDisplays) {
        if (value == display)
            return display;
        if (!value.empty() && std::string(display).rfind(value, 0) == 0)
            found = found.empty() ? display : "-"; // two fit: none is meant
    }
    return found == "-" ? "" : found;
}

} // namespace

CommandLine CommandLine::Read(int argc, char** argv)
{
    enum { kDisplayOption = 256, kTraceOption, kWatchOption };
    static const option kOptions[] = {
        { "display", required_argument, nullptr, kDisplayOption },
        { "help", no_argument, nullptr, 'h' },
        { "trace", no_argument, nullptr, kTraceOption },
        { "version", no_argument, nullptr, 'V' },
        { "watch", required_argument, nullptr, kWatchOption },
        { nullptr, 0, nullptr, 0 },
    };
    CommandLine line;
    bool help = false, version = false;
    opterr = 0; // our own one-line complaint, without the program's path in it
    optind = 1;
    int option;
    // The leading ':' tells a missing value from an unknown option.
    while ((option = getopt_long(argc, argv, ":hV", kOptions, nullptr)) != -1) {
        switch (option) {
        case 'h':
            help = true;
            break;
        case 'V':
            version = true;
            break;
        case kDisplayOption:
            line.display = DisplayNamed(optarg);
            if (line.display.empty())
                return UsageError(
                    "'" + Shown(optarg) + "' is no display: --display takes desktop, terminal or line");
            break;
        case kTraceOption:
            line.trace = true;
            break;
        case kWatchOption:
            if (*optarg == '\0' || std::string(optarg) == "-")
                return UsageError("--watch takes a brain file, not '" + Shown(optarg) + "'");
            line.watch = optarg;
            break;
        default:
            return UsageError(Complaint(argv[optind - 1], optopt, FaultOf(option)));
        }
    }
    if (help || version) {
        line.exit = true;
        line.status = Print(help ? kHelp : kVersion);
        return line;
    }
    if (!line.watch.empty())
        line.documents.push_back(line.watch); // the first document is the one loaded
    for (int i = optind; i < argc; ++i) {
        // Where other programs read "-" as standard input, Vurl already talks over it.
        if (std::string(argv[i]) == "-")
            return UsageError(
                "'-' cannot be a brain: standard input is the conversation (a file named - is ./-)");
        line.documents.emplace_back(argv[i]);
    }
    return line;
}
