#include "kit/terminal/TerminalProbe.h"

#include <unistd.h>

#include <curses.h>
#include <term.h>

namespace kit {

bool TerminalCanAddressCursor()
{
    int error = 0;
    // With an error pointer, setupterm reports instead of printing and exiting.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        return false;
    const char* move = tigetstr("cup");
    const bool can = move != nullptr && move != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return can;
}

} // namespace kit
