#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "app/BrainWatch.h"
#include "app/CommandLine.h"
#include "app/VurlApplication.h"
#include "app/VurlProgram.h"
#include "kit/display/Command.h"
#include "kit/display/Display.h"
#include "kit/launch/Launch.h"
#include "kit/storage/Entry.h"
#include "kit/support/SafeText.h"
#ifdef VURL_HAVE_TERMINAL
#include "kit/terminal/TerminalDisplay.h"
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
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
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
        const std::string shown
            = kit::SafeText(line, kit::SinkFor(STDERR_FILENO), kit::LineBreaks::Replace) + "\n";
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

// The status and the one line when memory runs out, as GNU tools end then.
constexpr int kOutOfMemoryStatus = 1;

// Any thread whose memory has run out ends the program here, at once: its loops cannot be
// relied on to end it, since every step of theirs may need memory too. The terminal is put
// back first, so that the line is seen and the shell has its terminal as it was.
[[noreturn]] void EndOutOfMemory()
{
    static std::atomic<bool> ending { false };
    if (ending.exchange(true)) {
        for (;;) // another thread is ending the program already
            pause();
    }
    if (kit::Display::IsInstalled())
        kit::Display::Current().EndAtOnce();
    static const char kLine[] = "vurl: out of memory\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(kOutOfMemoryStatus);
}

// An exception nothing caught: a thread that could not start (std::thread's system_error)
// is memory that ran out too; anything else is a fault of ours, which still puts the
// terminal back before the usual abort.
[[noreturn]] void EndByUncaughtException()
{
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc&) {
            EndOutOfMemory();
        } catch (const std::system_error& error) {
            if (error.code() == std::errc::resource_unavailable_try_again
                || error.code() == std::errc::not_enough_memory)
                EndOutOfMemory();
        } catch (...) {
        }
    }
    if (kit::Display::IsInstalled())
        kit::Display::Current().EndAtOnce();
    std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything allocates or starts a thread: from here on, in every thread, memory
    // that runs out ends the program with one line and kOutOfMemoryStatus.
    std::set_new_handler(EndOutOfMemory);
    std::set_terminate(EndByUncaughtException);
    FillClosedStandardStreams();
    const CommandLine line = CommandLine::Read(argc, argv);
    if (line.exit)
        return line.status;
    kit::EndCommandsWithProgram();

    // Picks the display (desktop, terminal or plain lines); the desktop toolkit gets the
    // program's name alone, the documents are Vurl's.
    int toolkitArgc = 1;
    char* toolkitArgv[] = { argv[0], nullptr };
    kit::Launch launch(toolkitArgc, toolkitArgv, VurlProgram(), line.documents, line.display);
    if (!launch.Ready())
        return launch.ExitStatus();

    TraceOutput trace;
    VurlApplication::Options options;
    if (line.trace)
        options.trace = [&trace](const std::string& text) { trace.Write("vurl: " + text); };
    VurlApplication* application = new VurlApplication(std::move(options));
    std::unique_ptr<BrainWatch> watch;
    if (!line.watch.empty()) {
        // Each save arrives as File > Load Brain's choice does, so it is read, reported
        // and titled the same way.
        const BMessenger messenger(application);
        const entry_ref ref(line.watch);
        watch = std::make_unique<BrainWatch>(line.watch, [messenger, ref] {
            BMessage refs(B_REFS_RECEIVED);
            refs.AddRef("refs", &ref);
            messenger.SendMessage(&refs);
        });
        if (const std::string problem = watch->Problem(); !problem.empty())
            std::fprintf(stderr, "vurl: cannot watch %s\n",
                kit::SafeText(problem, kit::SinkFor(STDERR_FILENO), kit::LineBreaks::Replace).c_str());
    }
    application->Run();
    watch.reset(); // before the application it sends to goes
    // Where nobody can choose another brain, the one named that cannot be loaded ends the run.
    const std::string failure = application->LaunchFailure();
    delete application;
    trace.Finish();
    if (!failure.empty()) {
        const std::string name
            = kit::SafeText(line.documents.front(), kit::SinkFor(STDERR_FILENO), kit::LineBreaks::Replace);
        std::fprintf(stderr, "vurl: %s: %s\n", name.c_str(), failure.c_str());
        return 1;
    }
    return launch.ExitStatus();
}
