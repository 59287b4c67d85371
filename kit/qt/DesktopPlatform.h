#pragma once
// Which Qt platform plugin can reach a desktop display now. Qt aborts the whole process
// when its plugin cannot connect, so the connection is tried here first, without Qt.

#include <string>

namespace kit {

// QT_QPA_PLATFORM when it is set and reachable; else "xcb" when DISPLAY names an X server
// that accepts a connection; else "wayland" when WAYLAND_DISPLAY names a compositor's
// socket and Qt has the plugin. Empty when none can be reached.
std::string ReachableDesktopPlatform();

} // namespace kit
