#pragma once
// A reference to an entry of the file system: the folder it is in and its name.

#include <string>

struct entry_ref {
    entry_ref();
    // `path` is made absolute against the current folder.
    explicit entry_ref(const std::string& path);
    entry_ref(const entry_ref& other);
    entry_ref& operator=(const entry_ref& other);
    ~entry_ref() = default;

    // The entry's own name (the last component of its path); never null.
    char* name;

    const std::string& Directory() const { return directory_; }
    std::string Path() const;
    bool IsSet() const { return !leaf_.empty(); }
    bool operator==(const entry_ref& o) const { return directory_ == o.directory_ && leaf_ == o.leaf_; }

private:
    std::string directory_;
    std::string leaf_;
};
