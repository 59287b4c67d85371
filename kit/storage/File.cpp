#include "kit/storage/File.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {

// The test hook, read on every read: an atomic flag keeps plain reads off the lock.
std::atomic<bool> hooked { false };
std::mutex hookMutex;
std::shared_ptr<const BFile::ReadHook> hook;

std::shared_ptr<const BFile::ReadHook> CurrentHook()
{
    if (!hooked.load(std::memory_order_acquire))
        return nullptr;
    std::scoped_lock guard(hookMutex);
    return hook;
}

status_t FromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return B_ENTRY_NOT_FOUND;
    case EACCES:
    case EPERM:
        return B_PERMISSION_DENIED;
    case EISDIR:
        return B_IS_A_DIRECTORY;
    default:
        return B_IO_ERROR;
    }
}

// Opens `path` for reading, EINTR aside: the descriptor or -1.
int OpenForReading(const char* path, int flags)
{
    for (;;) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

} // namespace

BFile::~BFile()
{
    Unset();
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    Unset();
    if (ref == nullptr || !ref->IsSet())
        return B_BAD_VALUE;
    const std::string path = ref->Path();
    // A pipe asked for is opened as a shell's reader opens it, waiting for a writer: opened
    // without waiting, a named pipe whose writer comes later would read as empty at once.
    // Anything else is opened without waiting (O_NONBLOCK), so that a FIFO nobody asked for
    // cannot hang us; it is refused below.
    struct stat named;
    const bool pipe = (openMode & kOpenPipes) != 0 && ::stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
    int fd = OpenForReading(path.c_str(), pipe ? 0 : O_NONBLOCK);
    if (fd < 0)
        return FromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        status_t status = FromErrno(errno);
        ::close(fd);
        return status;
    }
    if (!S_ISREG(st.st_mode) && !(pipe && S_ISFIFO(st.st_mode))) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_BAD_TYPE;
    }
    if (!pipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    position_ = 0;
    return B_OK;
}

status_t BFile::GetSize(off_t* size) const
{
    struct stat st;
    if (status_t status = GetStat(&st); status != B_OK)
        return status;
    *size = st.st_size;
    return B_OK;
}

status_t BFile::GetStat(struct stat* st) const
{
    if (fd_ < 0)
        return B_NO_INIT;
    if (::fstat(fd_, st) != 0)
        return FromErrno(errno);
    return B_OK;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    return ReadFrom(position_, MovesPosition::Yes, buffer, size);
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    return ReadFrom(position, MovesPosition::No, buffer, size);
}

ssize_t BFile::ReadFrom(off_t position, MovesPosition moves, void* buffer, size_t size)
{
    if (fd_ < 0)
        return B_NO_INIT;
    const std::shared_ptr<const ReadHook> test = CurrentHook();
    // A single read may return less than asked; keep going until the end or an error.
    size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < size) {
        size_t ask = size - done;
        const off_t from = position + off_t(done);
        status_t fault = B_OK;
        if (test && (fault = (*test)(from, ask)) == B_OK && ask == 0)
            break; // the hook ends the file here
        ssize_t n = -1;
        if (fault == B_OK)
            n = moves == MovesPosition::Yes ? ::read(fd_, out + done, ask)
                                            : ::pread(fd_, out + done, ask, from);
        if (n < 0) {
            if (fault == B_OK && errno == EINTR)
                continue;
            if (done > 0)
                break;
            return fault != B_OK ? fault : FromErrno(errno);
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    if (moves == MovesPosition::Yes)
        position_ += off_t(done);
    return ssize_t(done);
}

void BFile::Unset()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    position_ = 0;
}

void BFile::SetReadHookForTesting(ReadHook test)
{
    std::scoped_lock guard(hookMutex);
    hook = test ? std::make_shared<const ReadHook>(std::move(test)) : nullptr;
    hooked.store(hook != nullptr, std::memory_order_release);
}

void BFile::SetReadFaultForTesting(status_t fault, off_t from)
{
    if (fault == B_OK) {
        SetReadHookForTesting(nullptr);
        return;
    }
    SetReadHookForTesting([fault, from](off_t position, size_t& size) -> status_t {
        if (position >= from)
            return fault;
        size = std::min(size, size_t(from - position));
        return B_OK;
    });
}
