#include <cerrno>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "Command.h"
#include "CommandLine.h"
#include "Launch.h"
#include "LineText.h"
#include "VurlApplication.h"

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

} // namespace

int main(int argc, char** argv)
{
    FillClosedStandardStreams();
    const CommandLine line = CommandLine::Read(argc, argv);
    if (line.exit)
        return line.status;
    kit::EndCommandsWithProgram();

    // Picks the display (desktop, terminal or plain lines); the desktop toolkit gets the
    // program's name alone, the documents are Vurl's.
    int toolkitArgc = 1;
    char* toolkitArgv[] = { argv[0], nullptr };
    kit::Launch launch(toolkitArgc, toolkitArgv, line.documents);
    if (!launch.Ready())
        return launch.ExitStatus();

    VurlApplication* application = new VurlApplication();
    application->Run();
    // Where nobody can choose another brain, the one named that cannot be loaded ends the run.
    const std::string failure = application->LaunchFailure();
    delete application;
    if (!failure.empty()) {
        const std::string name = kit::SafeText(line.documents.front(), kit::SinkFor(STDERR_FILENO), true);
        std::fprintf(stderr, "vurl: %s: %s\n", name.c_str(), failure.c_str());
        return 1;
    }
    return launch.ExitStatus();
}
