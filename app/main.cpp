#include "Launch.h"
#include "VurlApplication.h"

int main(int argc, char** argv)
{
    // Picks the display (desktop, terminal or plain lines) and keeps the files named on the
    // command line as the documents Vurl is opened with.
    kit::Launch launch(argc, argv);
    if (!launch.Ready())
        return launch.ExitStatus();

    new VurlApplication();
    be_app->Run();
    delete be_app;
    return 0;
}
