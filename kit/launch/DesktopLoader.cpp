#include "DesktopLoader.h"

#ifdef VURL_DESKTOP_MODULE
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

#include "DesktopModule.h"
#endif

namespace kit {

#ifdef VURL_DESKTOP_MODULE

std::unique_ptr<Display> LoadDesktopDisplay(int& argc, char** argv, std::string& problem)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        problem = "vurl: cannot find the desktop display: where vurl runs from is unknown (/proc/self/exe)";
        return nullptr;
    }
    const fs::path installed = (program.parent_path() / VURL_DESKTOP_MODULE).lexically_normal();
    fs::path module = installed;
    if (!fs::exists(module, error))
        module = (program.parent_path() / VURL_DESKTOP_MODULE_BUILT).lexically_normal();
    if (!fs::exists(module, error)) {
        problem = "vurl: the desktop display is not installed: there is no " + installed.string();
        return nullptr;
    }
    // Never closed: the display's code must outlive it, and Qt cannot be unloaded once used.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        problem = std::string("vurl: the desktop display cannot be loaded: ") + dlerror();
        return nullptr;
    }
    auto* make = reinterpret_cast<decltype(&VurlMakeDesktopDisplay)>(dlsym(handle, kDesktopModuleEntry));
    if (make == nullptr) {
        problem = "vurl: " + module.string() + " is not a desktop display for this vurl";
        return nullptr;
    }
    problem.clear();
    return std::unique_ptr<Display>(make(&argc, argv));
}

#else

std::unique_ptr<Display> LoadDesktopDisplay(int&, char**, std::string& problem)
{
    problem = "vurl: this vurl was built without the desktop display";
    return nullptr;
}

#endif

} // namespace kit
