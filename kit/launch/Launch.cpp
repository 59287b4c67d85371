#include "kit/launch/Launch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/launch/DesktopLoader.h"
#include "kit/line/LineDisplay.h"
#include "kit/messaging/Application.h"
#include "kit/support/SafeText.h"

#ifdef KIT_HAVE_TERMINAL
#include "kit/terminal/TerminalDisplay.h"
#endif

namespace kit {
namespace {

bool HasDesktopSession()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<Display> MakeTerminal([[maybe_unused]] const ProgramInfo& program)
{
#ifdef KIT_HAVE_TERMINAL
    return MakeTerminalDisplay(program);
#else
    return nullptr;
#endif
}

// A folder is redirected in too (`program file < /`): the line mode then says it cannot be read.
bool LinesArePiped()
{
    struct stat st;
    return fstat(0, &st) == 0
        && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode));
}

// A person at a terminal that the full-screen display would suit, if TERM named it: says in
// one line why the program reads lines there and how to choose. TERM=dumb asks for this on
// purpose.
void ExplainLinesOnTerminal([[maybe_unused]] const ProgramInfo& program)
{
#ifdef KIT_HAVE_TERMINAL
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "dumb") == 0)
        return;
    std::string why = "TERM is not set";
    if (term != nullptr && *term != '\0')
        why = "TERM=" + SafeText(term, SinkFor(STDERR_FILENO), LineBreaks::Replace)
            + " is no terminal type this system can draw on";
    std::fprintf(stderr,
        "%s: %s, so %s reads lines; run it with TERM=xterm-256color for the full-screen display\n",
        program.name.c_str(), why.c_str(), program.title.c_str());
    std::fflush(stderr);
#endif
}

// An environment variable as a message shows it.
std::string ValueOrUnset(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? "unset" : *value == '\0' ? "\"\"" : std::string("\"") + value + "\"";
}

} // namespace

Launch::Launch(int& argc, char** argv, const ProgramInfo& program, std::vector<std::string> documents,
    const std::string& display)
{
    const char* forced
        = program.displayVariable.empty() ? nullptr : std::getenv(program.displayVariable.c_str());
    const std::string choice = !display.empty() ? display : forced ? forced : "";
    // How the person asked, as the messages below repeat it.
    const std::string asked
        = (!display.empty() ? program.displayOption : program.displayVariable) + "=" + choice;
    const char* name = program.name.c_str();

    // Lines piped or redirected in mean a script, even on a desktop. A launcher's /dev/null
    // is neither, so a menu entry still opens the window.
    if (choice.empty() && LinesArePiped())
        display_ = MakeLineDisplay(program);
    // Why the desktop display could not even be loaded: said only when it was asked for.
    std::string desktopProblem;
    if (!display_ && (choice == "desktop" || (choice.empty() && HasDesktopSession())))
        display_ = LoadDesktopDisplay(argc, argv, program, desktopProblem);
    // The terminal display declines one that curses cannot drive (TERM=dumb, say), where it
    // would draw garbage.
    if (!display_
        && (choice == "terminal" || (choice.empty() && isatty(0) && isatty(1))))
        display_ = MakeTerminal(program);
    // Lines work wherever the others cannot: a pipe on either side, or a terminal that
    // curses cannot drive.
    if (!display_ && choice.empty() && isatty(0) && isatty(1))
        ExplainLinesOnTerminal(program);
    if (!display_ && (choice == "line" || choice.empty()))
        display_ = MakeLineDisplay(program);

    if (!display_) {
        exitStatus_ = 2;
        if (!choice.empty() && choice != "desktop" && choice != "terminal" && choice != "line")
            std::fprintf(stderr, "%s: %s must be desktop, terminal or line, not \"%s\"\n", name,
                program.displayVariable.c_str(),
                SafeText(choice, SinkFor(STDERR_FILENO), LineBreaks::Replace).c_str());
        else if (choice == "desktop" && !desktopProblem.empty())
            std::fprintf(stderr, "%s\n", desktopProblem.c_str());
        else if (choice == "desktop")
            std::fprintf(stderr, "%s: %s, but no desktop session answers (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                name, asked.c_str(), ValueOrUnset("DISPLAY").c_str(),
                ValueOrUnset("WAYLAND_DISPLAY").c_str());
        else if (choice == "terminal")
            std::fprintf(stderr,
                "%s: %s, but the full-screen display cannot start: it needs standard input and output "
                "on a terminal that curses can drive\n",
                name, asked.c_str());
        else
            std::fprintf(stderr,
                "%s: no display could start: %s needs a desktop session (DISPLAY or "
                "WAYLAND_DISPLAY), a terminal, or lines on standard input\n",
                name, program.title.c_str());
        return;
    }

    BApplication::SetLaunchDocuments(std::move(documents));
    Display::Install(display_.get());
}

Launch::~Launch()
{
    Display::Install(nullptr);
}

} // namespace kit
