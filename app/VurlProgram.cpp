#include "app/VurlProgram.h"

kit::ProgramInfo VurlProgram()
{
    kit::ProgramInfo program;
    program.name = "vurl";
    program.title = "Vurl";
    program.desktopId = VURL_APP_ID;
    program.iconName = "vurl";
    program.panelTitle = "Load Brain";
    // The filter decides what is listed; this only says what that is.
    program.panelFilter = "Brains (.brn) and folders";
    program.samplesFromProgram = VURL_BRAINS_FROM_BINDIR;
    program.samplesName = "Sample Brains";
    program.displayOption = "--display";
    program.displayVariable = "VURL_DISPLAY";
    return program;
}
