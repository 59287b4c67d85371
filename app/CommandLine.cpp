#include "CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <unistd.h>

#include "LineText.h"
#include "Version.h"

namespace {

const char kUsage[] = "Usage: vurl [OPTION]... [BRAIN]...\n"
                      "Chat with the persona of a brain file (.brn): type a line, Vurl answers.\n"
                      "\n"
                      "  -h, --help     show this help and exit\n"
                      "  -V, --version  show the versions of Vurl and its interpreter and exit\n"
                      "  --             take every argument after it as a brain, even one that starts with -\n"
                      "\n"
                      "Vurl opens a window on the desktop, fills the terminal when there is none, and\n"
                      "answers line by line when lines are piped in: each answer on standard output,\n"
                      "titles and alerts on standard error. VURL_DISPLAY=desktop, terminal or line\n"
                      "chooses the display.\n"
                      "\n"
                      "Exit status: 0 when the conversation ended; 1 when an answer or a report could\n"
                      "not be written; 2 for a wrong command line or when no display can start.\n";

// A name from the command line, fit to stand in one line of standard error.
std::string Shown(const std::string& name)
{
    return kit::SafeText(name, kit::SinkFor(STDERR_FILENO), true);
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

// The one line that says what was wrong with the option `argument`.
std::string Complaint(const char* argument, int shortOption)
{
    const std::string text = argument ? argument : "";
    if (text.rfind("--", 0) == 0) {
        const size_t equals = text.find('=');
        if (equals != std::string::npos && shortOption != 0)
            return "option '" + Shown(text.substr(0, equals)) + "' takes no value";
        return "unknown option '" + Shown(text) + "'";
    }
    return "unknown option '-" + Shown(std::string(1, char(shortOption))) + "'";
}

} // namespace

CommandLine CommandLine::Read(int argc, char** argv)
{
    static const option kOptions[] = {
        { "help", no_argument, nullptr, 'h' },
        { "version", no_argument, nullptr, 'V' },
        { nullptr, 0, nullptr, 0 },
    };
    CommandLine line;
    bool help = false, version = false;
    opterr = 0; // our own one-line complaint, without the program's path in it
    optind = 1;
    int option;
    while ((option = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1) {
        switch (option) {
        case 'h':
            help = true;
            break;
        case 'V':
            version = true;
            break;
        default:
            std::fprintf(stderr, "vurl: %s\n%s", Complaint(argv[optind - 1], optopt).c_str(), kUsage);
            line.exit = true;
            line.status = 2;
            return line;
        }
    }
    if (help || version) {
        line.exit = true;
        line.status = Print(help ? kUsage : "vurl " VURL_VERSION "\ninterpreter " VURL_INTERPRETER_VERSION "\n");
        return line;
    }
    for (int i = optind; i < argc; ++i)
        line.documents.emplace_back(argv[i]);
    return line;
}
