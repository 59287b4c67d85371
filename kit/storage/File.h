#pragma once
// A regular file opened for reading.

#include <cstddef>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

#include "kit/storage/Entry.h"
#include "kit/support/KitDefs.h"

// An open mode of our own beside B_READ_ONLY: a FIFO opens too, as the named pipe or the
// process substitution (`<(...)`) of a command line, and waits for its writer like any reader
// of a pipe. Without it only regular files open, so that nothing chosen later can block.
enum : uint32 { kOpenPipes = 0x1000 };

class BFile {
public:
    BFile() = default;
    BFile(const BFile&) = delete;
    BFile& operator=(const BFile&) = delete;
    ~BFile();

    // Opens the entry. Only regular files open (FIFOs too with kOpenPipes): a folder gives
    // B_IS_A_DIRECTORY and any other kind (a FIFO, a device, a socket) B_BAD_TYPE, so that
    // reading never blocks on what nobody asked to wait for.
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    status_t InitCheck() const { return fd_ >= 0 ? B_OK : B_NO_INIT; }
    status_t GetSize(off_t* size) const;
    // The open file's status as the system keeps it (size, kind, times of change).
    status_t GetStat(struct stat* st) const;
    // Reads up to `size` bytes from the current position, or at `position` (a regular file
    // only), until that many or the end: the number read, 0 at the end, or a negative status.
    // An error after some bytes gives the bytes read before it; the next read then meets it.
    ssize_t Read(void* buffer, size_t size);
    ssize_t ReadAt(off_t position, void* buffer, size_t size);
    void Unset();

    // Tests see every read before it is made, `size` bytes at `position` in the file: the hook
    // may shorten it (by lowering `size`), act on the file meanwhile, or answer a status that
    // fails it. A hook that fails reads from some position on is a read failing part-way. An
    // empty hook restores plain reads. Any thread.
    using ReadHook = std::function<status_t(off_t position, size_t& size)>;
    static void SetReadHookForTesting(ReadHook hook);
    // Makes reads fail with `fault` from the file's byte `from` on (B_OK restores real reads).
    static void SetReadFaultForTesting(status_t fault, off_t from = 0);

private:
    // Whether a read moves the file's own position along (Read) or leaves it (ReadAt).
    enum class MovesPosition { No, Yes };
    // Reads from `position` on.
    ssize_t ReadFrom(off_t position, MovesPosition moves, void* buffer, size_t size);

    int fd_ = -1;
    off_t position_ = 0; // where Read goes on, counted here since a pipe cannot tell
};
