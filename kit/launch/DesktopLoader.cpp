/*
 * Turns a shared module on disk into a Display: the running program's real path gives two
 * candidate paths, the first that exists is opened, and its entry function builds the display.
 * Each failing step fills `problem` and returns null, which Launch prints only if the desktop was
 * asked for. Builds without KIT_DESKTOP_MODULE get a stub that always fails this way.
 */
#include "kit/launch/DesktopLoader.h"

#ifdef KIT_DESKTOP_MODULE
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

#include "kit/qt/DesktopModule.h"
#endif

namespace kit {

#ifdef KIT_DESKTOP_MODULE

std::unique_ptr<Display> LoadDesktopDisplay(int& argc, char** argv, const ProgramInfo& program, std::string& problem)
{
    namespace fs = std::filesystem;
    const std::string& name = program.name;
    std::error_code error;
    const fs::path running = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        problem = name + ": cannot find the desktop display: where " + name + " runs from is unknown (/proc/self/exe)";
        return nullptr;
    }
    // With a relative KIT_DESKTOP_MODULE such as ../lib/m.so, /opt/bin/prog gives /opt/lib/m.so.
    const fs::path installed = (running.parent_path() / KIT_DESKTOP_MODULE).lexically_normal();
    fs::path module = installed;
    // The error_code overload does not throw: a path that cannot be examined counts as absent.
    if (!fs::exists(module, error))
        module = (running.parent_path() / KIT_DESKTOP_MODULE_BUILT).lexically_normal();
    if (!fs::exists(module, error)) {
        problem = name + ": the desktop display is not installed: there is no " + installed.string();
        return nullptr;
    }
    // Never closed: the display's code must outlive it, and Qt cannot be unloaded once used.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes unresolved symbols fail here, with a dlerror text, rather than at a later
    // call.
    if (handle == nullptr) {
        problem = name + ": the desktop display cannot be loaded: " + dlerror();
        return nullptr;
    }
    auto* make = reinterpret_cast<decltype(&KitMakeDesktopDisplay)>(dlsym(handle, kDesktopModuleEntry));
    if (make == nullptr) {
        problem = name + ": " + module.string() + " is not a desktop display for this " + name;
        return nullptr;
    }
    // Cleared before the call, so null with an empty `problem` tells Launch that no session
    // answered.
    problem.clear();
    return std::unique_ptr<Display>(make(&argc, argv, &program));
}

#else

std::unique_ptr<Display> LoadDesktopDisplay(int&, char**, const ProgramInfo& program, std::string& problem)
{
    problem = program.name + ": this " + program.name + " was built without the desktop display";
    return nullptr;
}

#endif

} // namespace kit
