/*
 * Finds an entry's type by trying the folder test, then the extended attribute, then the display's
 * lookup by name, and falls back to the unknown type.
 */
#include "kit/storage/MimeType.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include "kit/display/Display.h"

namespace kit {
namespace {
// A type is short printable ASCII; anything else in the attribute is not one.
bool IsPlausibleType(const std::string& type)
{
    if (type.empty() || type.find('/') == std::string::npos)
        return false;
    for (char c : type)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}
} // namespace

std::string MimeTypeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return kDirectoryType;

    // A value longer than 256 bytes makes getxattr fail, so the name decides instead.
    char buffer[256];
    ssize_t length = ::getxattr(path.c_str(), "user.mime_type", buffer, sizeof buffer);
    if (length > 0) {
        std::string type(buffer, size_t(length));
        // Trailing NULs are dropped first, since the plausibility test refuses control characters.
        while (!type.empty() && type.back() == '\0')
            type.pop_back();
        if (IsPlausibleType(type))
            return type;
    }

    if (Display::IsInstalled()) {
        std::string type = Display::Current().TypeFromName(path);
        if (!type.empty())
            return type;
    }
    return kUnknownType;
}

} // namespace kit
