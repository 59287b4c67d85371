/*
 * Wraps a non-blocking pipe in which a written byte keeps the read end readable until it is
 * drained.
 */
#include "kit/messaging/WakePipe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kit {

WakePipe::WakePipe()
{
    int ends[2];
    // On failure both ends stay -1, so Wake does nothing.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    read_ = ends[0];
    write_ = ends[1];
}

WakePipe::~WakePipe()
{
    if (read_ >= 0)
        close(read_);
    if (write_ >= 0)
        close(write_);
}

void WakePipe::Wake() const
{
    if (write_ < 0)
        return;
    const int saved = errno; // a signal handler must leave errno as it found it
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(write_, &byte, 1);
    errno = saved;
}

void WakePipe::Drain() const
{
    char bytes[64];
    // Several wakes collapse into one; the empty pipe ends the loop with an error instead of
    // blocking.
    while (read(read_, bytes, sizeof bytes) > 0) { }
}

} // namespace kit
