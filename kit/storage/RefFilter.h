#pragma once
// Decides which entries a file panel lists. The panel may call it on any thread.

#include <sys/stat.h>

#include "kit/storage/Entry.h"
#include "kit/storage/Node.h"

class BRefFilter {
public:
    virtual ~BRefFilter() = default;
    // True to list the entry. `mimeType` is the entry's type (kit/storage/MimeType.h).
    virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* mimeType) = 0;
};
