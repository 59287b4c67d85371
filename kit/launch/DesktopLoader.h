#pragma once
// Loads the desktop display from its module (kit/qt/DesktopModule.h), found from the running
// program's own folder: where `cmake --install` puts it, else where the build tree has it.

#include <memory>
#include <string>

#include "kit/display/Display.h"
#include "kit/support/ProgramInfo.h"

namespace kit {

// The desktop display, presenting `program`, or null. `problem` is then one line saying why
// the module or Qt could not be loaded, or empty when they loaded but no desktop display can
// be reached.
std::unique_ptr<Display> LoadDesktopDisplay(int& argc, char** argv, const ProgramInfo& program, std::string& problem);

} // namespace kit
