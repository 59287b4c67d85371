#include "kit/line/CommandOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <unistd.h>

#include "kit/line/WriteWhole.h"
#include "kit/messaging/WakePipe.h"

namespace kit {

CommandOutput::CommandOutput(int from, int to)
    : from_(from)
    , to_(to)
{
}

CommandOutput::~CommandOutput()
{
    if (saved_ >= 0)
        End();
}

bool CommandOutput::Begin()
{
    stop_ = std::make_unique<WakePipe>();
    int ends[2];
    if (!stop_->IsValid() || pipe2(ends, O_CLOEXEC) != 0) {
        stop_.reset();
        return false;
    }
    saved_ = fcntl(from_, F_DUPFD_CLOEXEC, 3);
    // dup2 leaves the copy inheritable: the command gets the pipe as its output.
    if (saved_ < 0 || dup2(ends[1], from_) < 0) {
        if (saved_ >= 0)
            close(saved_);
        saved_ = -1;
        close(ends[0]);
        close(ends[1]);
        stop_.reset();
        return false;
    }
    close(ends[1]); // `from` is now the pipe's only writer here
    endsLine_ = true;
    carrier_ = std::thread([this, read = ends[0]] { Carry(read); });
    return true;
}

void CommandOutput::End()
{
    if (saved_ < 0)
        return;
    dup2(saved_, from_); // closes the program's end of the pipe
    close(saved_);
    saved_ = -1;
    stop_->Wake();
    carrier_.join();
    stop_.reset();
    if (!endsLine_)
        WriteWhole(to_, "\n");
}

void CommandOutput::Carry(int pipe)
{
    bool stopping = false;
    for (;;) {
        // Once told to stop, only what is in the pipe already: a command that left a
        // background child holding the pipe must not keep the program waiting.
        pollfd fds[2] = { { pipe, POLLIN, 0 }, { stop_->ReadEnd(), POLLIN, 0 } };
        const int ready = poll(fds, stopping ? 1 : 2, stopping ? 0 : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        if (!stopping && (fds[1].revents & POLLIN)) {
            stopping = true;
            continue;
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[65536];
        const ssize_t got = read(pipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Where it cannot be written it is dropped: the command must never block on it.
        WriteWhole(to_, std::string_view(buffer, size_t(got)));
        endsLine_ = buffer[got - 1] == '\n';
    }
    close(pipe);
}

} // namespace kit
