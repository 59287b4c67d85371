#include "tools/BrainTool.h"

#include "interpreter/BrainFileLimit.h"
#include "kit/support/LineLimit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads path whole; with a limit, a file larger than it is refused as the program refuses
// it. On failure reports it on stderr and gives false.
bool ReadFile(const std::string& path, std::string& text, long long limit)
{
    // Plain reads, so that a folder or an unreadable file gets the system's own reason.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int error = 0;
    bool tooLarge = false;
    if (fd < 0) {
        error = errno;
    } else {
        struct stat st;
        tooLarge = limit >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > limit;
        text.clear();
        char buffer[65536];
        while (!tooLarge) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error = errno;
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
            // A pipe has no size to refuse it by beforehand.
            tooLarge = limit >= 0 && static_cast<long long>(text.size()) > limit;
        }
        close(fd);
    }
    if (tooLarge) {
        text.clear();
        std::fprintf(stderr, "vurl-brain: %s: %s\n", path.c_str(), kLargestBrainFileReason);
        return false;
    }
    if (error == 0)
        return true;
    std::fprintf(stderr, "vurl-brain: %s: %s\n", path.c_str(), std::strerror(error));
    return false;
}

} // namespace

bool ReadBrainToolFile(const std::string& path, std::string& text)
{
    return ReadFile(path, text, kLargestBrainFile);
}

bool ReadToolFile(const std::string& path, std::string& text)
{
    return ReadFile(path, text, -1);
}

std::string CutLongLine(std::string line)
{
    if (line.size() > kit::kLongestLine) {
        line.resize(kit::kLongestLine);
        std::fprintf(
            stderr, "vurl-brain: a line longer than 1 MiB is cut there; the rest of it is dropped\n");
    }
    return line;
}
