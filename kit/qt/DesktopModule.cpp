/*
 * Exposes the Qt display factory under an unmangled C name, turning pointers into references.
 */
#include "kit/qt/DesktopModule.h"

#include "kit/qt/QtDisplay.h"

extern "C" __attribute__((visibility("default"))) kit::Display* KitMakeDesktopDisplay(
    int* argc, char** argv, const kit::ProgramInfo* program)
{
    return kit::MakeQtDisplay(*argc, argv, *program).release();
}
