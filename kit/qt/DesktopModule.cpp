#include "DesktopModule.h"

#include "QtDisplay.h"

extern "C" __attribute__((visibility("default"))) kit::Display* VurlMakeDesktopDisplay(int* argc, char** argv)
{
    return kit::MakeQtDisplay(*argc, argv).release();
}
