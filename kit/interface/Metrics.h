#pragma once
// The kit's fixed sizes for controls whose height follows their font, in the kit's units (a
// pixel at the standard font; a display with a larger font maps a unit to more pixels). Every
// display lays out to these, so frames are the same on the desktop, in a terminal and in tests.

namespace kit {

constexpr float kMenuBarHeight = 21; // a menu bar's frame is this much taller than its top
constexpr float kTextControlHeight = 22;
constexpr float kButtonHeight = 24;

} // namespace kit
