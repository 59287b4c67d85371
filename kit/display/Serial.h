#pragma once
// Serials: ViewState::textSerial and WindowState::frameSerial grow when the program changes a
// field's text or a window's frame, and a display stamps what a person does with the serial it
// last took over, so the kit can tell a report made before the program's latest change.

#include <cstdint>

namespace kit {

// No serial yet: what a display sends before it has taken anything over. The kit takes a report
// stamped with it as it is.
inline constexpr std::uint64_t kNoSerial = ~std::uint64_t(0);

} // namespace kit
