#pragma once
// An open entry of the file system as a file panel hands it to its filter.

#include <string>

#include "kit/storage/Entry.h"

class BNode {
public:
    explicit BNode(const entry_ref& ref)
        : path_(ref.Path())
    {
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
