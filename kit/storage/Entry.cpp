/*
 * Splits a path into a folder and a leaf name and joins them again. The public name points into
 * this object's own leaf_, so it is set anew whenever leaf_ changes; a copied pointer would refer
 * to the other object's string.
 */
#include "kit/storage/Entry.h"

#include <filesystem>

entry_ref::entry_ref()
{
    name = leaf_.data();
}

entry_ref::entry_ref(const std::string& path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        full = path;
    full = full.lexically_normal();
    if (!full.has_filename() && full.has_parent_path() && full != full.root_path())
        full = full.parent_path(); // "dir/" names dir itself
    directory_ = full.parent_path().string();
    leaf_ = full.filename().string();
    // For "/" both parts become "/", and joining them gives "/" again.
    if (leaf_.empty())
        leaf_ = full.string(); // the root folder
    name = leaf_.data();
}

entry_ref::entry_ref(const entry_ref& other)
    : directory_(other.directory_)
    , leaf_(other.leaf_)
{
    name = leaf_.data();
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
    directory_ = other.directory_;
    leaf_ = other.leaf_;
    name = leaf_.data();
    return *this;
}

std::string entry_ref::Path() const
{
    if (directory_.empty())
        return leaf_;
    return (std::filesystem::path(directory_) / leaf_).string();
}
