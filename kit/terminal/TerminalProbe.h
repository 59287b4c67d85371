#pragma once
// What the full-screen display asks before it opens curses.

namespace kit {

// True when the terminal on standard output, as TERM names it, can move its cursor to any
// cell; a dumb terminal, an unknown TERM or none at all cannot, and gets the line mode.
bool TerminalCanAddressCursor();

} // namespace kit
