#pragma once
// A regular file opened for reading.

#include <cstddef>
#include <sys/types.h>

#include "Entry.h"
#include "KitDefs.h"

class BFile {
public:
    BFile() = default;
    BFile(const BFile&) = delete;
    BFile& operator=(const BFile&) = delete;
    ~BFile();

    // Opens the entry. Only regular files open: a folder gives B_IS_A_DIRECTORY and any
    // other kind (a FIFO, a device, a socket) B_BAD_TYPE, so that reading never blocks.
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    status_t InitCheck() const { return fd_ >= 0 ? B_OK : B_NO_INIT; }
    status_t GetSize(off_t* size) const;
    // Reads up to `size` bytes from the current position; the number read, 0 at the end,
    // or a negative status.
    ssize_t Read(void* buffer, size_t size);
    void Unset();

    // Tests make reads fail with this status from now on (B_OK restores real reads).
    static void SetReadFaultForTesting(status_t fault);

private:
    int fd_ = -1;
};
