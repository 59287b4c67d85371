#pragma once
// The one bound on a line of input, shared by every display and by tools that read lines as
// the line mode does.

#include <cstddef>

namespace kit {

// The longest line a display hands the kit, typed, pasted or read from a pipe: a longer one
// is cut there and the rest of it dropped, so no input takes memory without end.
inline constexpr std::size_t kLongestLine = std::size_t(1) << 20;

} // namespace kit
