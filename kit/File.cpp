/*
 * Opens a regular file read-only and reads it through one descriptor, turning system errors into
 * the kit's status codes. SetTo must succeed before GetSize or Read, which otherwise answer
 * B_NO_INIT; a new SetTo, Unset or the destructor closes what was open. The read fault set for
 * testing is shared by every BFile.
 */
#include "File.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<status_t> readFault { B_OK };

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
} // namespace

BFile::~BFile()
{
    Unset();
}

status_t BFile::SetTo(const entry_ref* ref, uint32 /*openMode: reading is all the kit offers*/)
{
    // Closed first, so a SetTo that fails leaves no file open rather than the previous one.
    Unset();
    if (ref == nullptr || !ref->IsSet())
        return B_BAD_VALUE;
    // O_NONBLOCK so that opening a FIFO with no writer cannot hang us; it is refused below.
    int fd = ::open(ref->Path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return FromErrno(errno);
    // Asked of the descriptor, not the path, so the kind checked is that of the file actually
    // opened.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        status_t status = FromErrno(errno);
        ::close(fd);
        return status;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_BAD_TYPE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return B_OK;
}

status_t BFile::GetSize(off_t* size) const
{
    if (fd_ < 0)
        return B_NO_INIT;
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return FromErrno(errno);
    *size = st.st_size;
    return B_OK;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (fd_ < 0)
        return B_NO_INIT;
    if (status_t fault = readFault.load(); fault != B_OK)
        return fault;
    // A single read may return less than asked; keep going until the end or an error.
    size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < size) {
        ssize_t n = ::read(fd_, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already read win over the error: a failure after 4096 of 10000 bytes returns
            // 4096, and the error is not reported by this call.
            return done > 0 ? ssize_t(done) : FromErrno(errno);
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

void BFile::Unset()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void BFile::SetReadFaultForTesting(status_t fault)
{
    readFault = fault;
}
