#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BrainWatch.h"
#include "Command.h"
#include "Entry.h"
#include "CommandLine.h"
#include "Launch.h"
#include "LineText.h"
#include "VurlApplication.h"
#ifdef VURL_HAVE_TERMINAL
#include "TerminalDisplay.h"
#endif

namespace {

// A program started with descriptor 0, 1 or 2 closed would hand it to the first file it
// opens (the kit's wake pipe, a brain), and then read or write that file by mistake. Each
// closed one gets /dev/null instead: reading it is the end of the input; standard output
// opened for reading makes every answer written to it a write error, as if it were still
// closed; standard error takes reports and drops them, as the person asked.
void FillClosedStandardStreams()
{
    const int modes[] = { O_RDONLY, O_RDONLY, O_WRONLY };
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", modes[fd]);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// Whether standard error is the terminal the full-screen display draws on (its standard
// output), where a line written now would land in the middle of the screen.
bool ErrorsOnDrawnTerminal()
{
#ifdef VURL_HAVE_TERMINAL
    if (!dynamic_cast<kit::TerminalDisplay*>(&kit::Display::Current()))
        return false;
    struct stat error, drawn;
    return isatty(STDERR_FILENO) && fstat(STDERR_FILENO, &error) == 0 && fstat(STDOUT_FILENO, &drawn) == 0
        && error.st_rdev == drawn.st_rdev;
#else
    return false;
#endif
}

// --trace's lines on standard error as each answer comes, or, where they would land on the
// full-screen display's own terminal, held until the display has given the terminal back.
class TraceOutput {
public:
    TraceOutput()
        : held(ErrorsOnDrawnTerminal())
    {
    }

    void Write(const std::string& line)
    {
        const std::string shown = kit::SafeText(line, kit::SinkFor(STDERR_FILENO), true) + "\n";
        std::scoped_lock lock(mutex);
        if (held) {
            heldLines += shown;
            return;
        }
        std::fputs(shown.c_str(), stderr);
        std::fflush(stderr);
    }

    // Writes the held lines; call once the display has ended.
    void Finish()
    {
        std::scoped_lock lock(mutex);
        std::fputs(heldLines.c_str(), stderr);
        std::fflush(stderr);
        heldLines.clear();
        held = false;
    }

private:
    std::mutex mutex;
    bool held;
    std::string heldLines;
};

} // namespace

int main(int argc, char** argv)
{
    FillClosedStandardStreams();
    const CommandLine line = CommandLine::Read(argc, argv);
    if (line.exit)
        return line.status;
    ReportUnopenableDocuments(line.documents);
    kit::EndCommandsWithProgram();

    // Picks the display (desktop, terminal or plain lines); the desktop toolkit gets the
    // program's name alone, the documents are Vurl's.
    int toolkitArgc = 1;
    char* toolkitArgv[] = { argv[0], nullptr };
    kit::Launch launch(toolkitArgc, toolkitArgv, line.documents, line.display);
    if (!launch.Ready())
        return launch.ExitStatus();

    TraceOutput trace;
    VurlApplication::Options options;
    if (line.trace)
        options.trace = [&trace](const std::string& text) { trace.Write("vurl: " + text); };
    new VurlApplication(std::move(options));
    std::unique_ptr<BrainWatch> watch;
    if (!line.watch.empty()) {
        // Each save arrives as File > Load Brain's choice does, so it is read, reported
        // and titled the same way.
        const BMessenger application(be_app);
        const entry_ref ref(line.watch);
        watch = std::make_unique<BrainWatch>(line.watch, [application, ref] {
            BMessage refs(B_REFS_RECEIVED);
            refs.AddRef("refs", &ref);
            application.SendMessage(&refs);
        });
        if (!watch->Problem().empty())
            std::fprintf(stderr, "vurl: cannot watch %s\n",
                kit::SafeText(watch->Problem(), kit::SinkFor(STDERR_FILENO), true).c_str());
    }
    be_app->Run();
    watch.reset(); // before the application it sends to goes
    delete be_app;
    trace.Finish();
    return launch.ExitStatus();
}
