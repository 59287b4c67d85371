#pragma once
// The desktop display is built twice: as the library vurl_kit_qt, which the Qt tests link, and
// as a module the program loads at run time only when it starts the desktop
// (kit/launch/DesktopLoader), so the terminal and the line mode never load Qt. The module takes
// the kit from the program that loads it, so there is one kit in the process. This is the one
// name it exports; no Qt header is included here.

namespace kit {
class Display;
struct ProgramInfo;
}

// The Qt display presenting `program`, or null when no desktop display can be reached
// (kit::MakeQtDisplay). The caller owns it; the module must stay loaded while it lives.
extern "C" kit::Display* KitMakeDesktopDisplay(int* argc, char** argv, const kit::ProgramInfo* program);

namespace kit {
inline constexpr const char* kDesktopModuleEntry = "KitMakeDesktopDisplay";
}
