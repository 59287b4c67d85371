#pragma once

#include "BrainFileLimit.h"

#include "Application.h"

#include <functional>
#include <string>

class VurlWindow;

// Starts the program with its window shown and no brain, loads every brain file that
// arrives (from the open panel, a launch or a drop on the window) and shows the About box.
class VurlApplication : public BApplication {
public:
    struct Options {
        // Takes one line for each answer (--trace), from the window's thread; none when empty.
        std::function<void(const std::string&)> trace;
    };

    explicit VurlApplication(Options options = {});
    ~VurlApplication() override;

    // Reads the first file under "refs" whole and loads it into the window's interpreter,
    // then titles the window with the persona's name. Runs on the application's thread
    // (panel, launch) or on the window's (drop); either way under the window's lock.
    void RefsReceived(BMessage* message) override;
    void AboutRequested() override;

    // The largest file taken as a brain; a larger one is refused with a report.
    static constexpr off_t kMaxBrainSize = kLargestBrainFile;

private:
    VurlWindow* mainWindow;
};
