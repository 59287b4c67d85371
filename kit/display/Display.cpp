#include "kit/display/Display.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kit {
namespace {
std::atomic<Display*> current { nullptr };
}

void Display::Install(Display* display)
{
    current = display;
}

Display& Display::Current()
{
    Display* display = current;
    if (display == nullptr) {
        // A fault of the program's: it uses the kit before Display::Install.
        std::fputs("kit: no display is installed\n", stderr);
        std::abort();
    }
    return *display;
}

bool Display::IsInstalled()
{
    return current != nullptr;
}

std::string Display::TypeFromName(const std::string&) const
{
    return {};
}

} // namespace kit
