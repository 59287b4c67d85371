#include "BrainTool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool ReadBrainToolFile(const std::string& path, std::string& text)
{
    // Plain reads, so that a folder or an unreadable file gets the system's own reason.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int error = 0;
    if (fd < 0) {
        error = errno;
    } else {
        text.clear();
        char buffer[65536];
        for (;;) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error = errno;
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(fd);
    }
    if (error == 0)
        return true;
    std::fprintf(stderr, "vurl-brain: %s: %s\n", path.c_str(), std::strerror(error));
    return false;
}
