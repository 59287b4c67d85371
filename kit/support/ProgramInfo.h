#pragma once
// What the kit says of the program that uses it, handed down by the program when it starts
// the kit (kit::Launch, or a display made directly): the kit names no program of its own.
// Any text left empty is simply not shown.

#include <string>

namespace kit {

struct ProgramInfo {
    // The command's name: it begins each line the kit writes on standard error ("name: ..."),
    // and names the program to the libraries that ask (the line editor's settings file).
    std::string name;
    // The name a person sees: the desktop's application name, and the program in messages.
    std::string title;
    // The desktop entry's id, without ".desktop": a Wayland compositor finds the icon by it
    // and groups the windows under it.
    std::string desktopId;
    // The icon theme's name for the program's icon; where the theme has none, the desktop
    // display shows the icon it was built with.
    std::string iconName;

    // The file panel's title, and what its type box says the panel lists.
    std::string panelTitle;
    std::string panelFilter;
    // A folder of sample files offered in the desktop panel's side bar, relative to the folder
    // the program runs from (so an install under another prefix finds its own), and its name
    // there. Not offered where the folder is missing or either is empty.
    std::string samplesFromProgram;
    std::string samplesName;

    // How a person forces a display (desktop, terminal or line) when kit::Launch chooses one:
    // the program's command-line option as messages repeat it ("--display"), and the
    // environment variable read when the program's command line names none.
    std::string displayOption;
    std::string displayVariable;
};

} // namespace kit
