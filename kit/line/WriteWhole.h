#pragma once
// Writing to a standard stream that someone else may have made non-blocking.

#include <string_view>

namespace kit {

// Writes all of `text` to `fd`, retrying when interrupted and waiting (poll) while a
// non-blocking descriptor is full, as a blocking write would; 0, or the error that stopped it.
int WriteWhole(int fd, std::string_view text);

} // namespace kit
