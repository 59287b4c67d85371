#pragma once
// The MIME type of a file system entry: a folder is kDirectoryType; a file has the type of
// its `user.mime_type` extended attribute when one is set (the freedesktop convention for a
// file's own type), else the one the display's MIME database gives for its name, else
// kUnknownType.

#include <string>

namespace kit {

inline constexpr const char* kDirectoryType = "application/x-vnd.Be-directory";
inline constexpr const char* kUnknownType = "application/octet-stream";

std::string MimeTypeOf(const std::string& path);

} // namespace kit
