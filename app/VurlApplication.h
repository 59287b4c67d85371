#pragma once

#include <string>

#include "interpreter/BrainFileLimit.h"

#include "kit/messaging/Application.h"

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
    // (panel, launch) or on the window's (drop); either way under the window's lock. A file
    // that cannot be read whole leaves the brain as it was: reported in an alert, but a
    // file chosen later that cannot even be opened is ignored without one. A launch
    // document is reported whatever went wrong; where nobody can choose another brain
    // (Display::HasPerson), the application quits at once instead (LaunchFailure).
    void RefsReceived(BMessage* message) override;
    void AboutRequested() override;

    // After Run: why the launch document could not be loaded when that ended the run (as
    // the system words it, "No such file or directory"), or empty.
    const std::string& LaunchFailure() const { return launchFailure_; }

    // The largest file taken as a brain; a larger one is refused with a report.
    static constexpr off_t kMaxBrainSize = kLargestBrainFile;

private:
    VurlWindow* mainWindow;
    std::string launchFailure_;
};
