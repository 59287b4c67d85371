#pragma once

#include "kit/storage/RefFilter.h"

// Lets the open panel list brain files (by name or by type) and folders, so that a person
// can move through the file system to a brain. Holds no state; any thread may call it.
class VurlRefFilter : public BRefFilter {
public:
    bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* mimeType) override;
};
