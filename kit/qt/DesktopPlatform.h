#pragma once
// Which Qt platform plugin can reach a desktop display now. Qt aborts the whole process
// when its plugin cannot connect, so the connection is tried here first, without Qt.

#include <string>

namespace kit {

// QT_QPA_PLATFORM when it is set (the first of its fallbacks that is reachable, else
// nothing). Otherwise "wayland" on a Wayland session (XDG_SESSION_TYPE) whose compositor
// answers at WAYLAND_DISPLAY and when Qt has the plugin; else "xcb" when DISPLAY names an X
// server that accepts a connection; else "wayland" when a compositor answers. Empty when
// none can be reached.
std::string ReachableDesktopPlatform();

} // namespace kit
