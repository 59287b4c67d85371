/*
 * Pushes a buffer through a descriptor piece by piece until none is left or a lasting error stops
 * it.
 */
#include "kit/line/WriteWhole.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace kit {

int WriteWhole(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t wrote = write(fd, text.data(), text.size());
        if (wrote >= 0) {
            // A short write keeps the rest: of 10 bytes with 4 taken, the next round offers 6.
            text.remove_prefix(size_t(wrote));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        pollfd writable { fd, POLLOUT, 0 };
        if (poll(&writable, 1, -1) < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace kit
