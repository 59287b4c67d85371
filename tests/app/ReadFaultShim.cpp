// A disk with a bad sector, for the real vurl program: loaded with LD_PRELOAD, it makes reads
// of one file fail with EIO from one byte on, the bytes before it coming back as usual.
//   VURL_FAULT_FILE   the file's name (the end of its path)
//   VURL_FAULT_FROM   the first byte that cannot be read
// Only regular files are touched: their position tells where a read starts.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);
using PreadCall = ssize_t (*)(int, void*, size_t, off_t);

bool IsFaultyFile(int fd)
{
    const char* name = std::getenv("VURL_FAULT_FILE");
    if (name == nullptr || *name == '\0')
        return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    const std::string target(path, size_t(length));
    const size_t wanted = std::strlen(name);
    return target.size() >= wanted && target.compare(target.size() - wanted, wanted, name) == 0;
}

off_t FaultFrom()
{
    const char* from = std::getenv("VURL_FAULT_FROM");
    return from ? off_t(std::strtoll(from, nullptr, 10)) : 0;
}

// How much of `count` bytes at `position` may be read: -1 when the read must fail.
ssize_t Allowed(int fd, off_t position, size_t count)
{
    if (position < 0 || !IsFaultyFile(fd))
        return ssize_t(count);
    const off_t from = FaultFrom();
    if (position >= from)
        return -1;
    return ssize_t(std::min<off_t>(off_t(count), from - position));
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    static const ReadCall real = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
    const ssize_t allowed = Allowed(fd, lseek(fd, 0, SEEK_CUR), count);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, size_t(allowed));
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t position)
{
    static const PreadCall real = reinterpret_cast<PreadCall>(dlsym(RTLD_NEXT, "pread"));
    const ssize_t allowed = Allowed(fd, position, count);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, size_t(allowed), position);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t position)
{
    return pread(fd, buffer, count, position);
}
