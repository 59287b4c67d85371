#pragma once
// --watch: notices each save of one brain file. The file's folder is watched (inotify), not
// the file, so a save that writes a new file and renames it over the old one counts as well
// as a write in place, and a brain that is removed and written again is still followed.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kit {
class WakePipe;
}

class BrainWatch {
public:
    // How long the file must be left alone after a save (a close after writing, or a rename
    // onto its name) before it counts; more writes in that time start the wait again.
    static constexpr std::chrono::milliseconds kSettled { 150 };
    // How long writes must pause when the writer keeps the file open, before the file is
    // taken as whole anyway.
    static constexpr std::chrono::milliseconds kStillOpen { 1000 };

    // Calls `saved` on the watch's own thread once per settled save of `path` (a file name,
    // absolute or from the current folder; a symbolic link's target's folder is watched too).
    BrainWatch(const std::string& path, std::function<void()> saved);
    // Stops the watch; `saved` is not called once this has returned.
    ~BrainWatch();

    BrainWatch(const BrainWatch&) = delete;
    BrainWatch& operator=(const BrainWatch&) = delete;

    // Empty when the watch runs; else why it could not start ("FOLDER: REASON").
    const std::string& Problem() const { return problem; }

private:
    void Run();

    std::function<void()> saved;
    std::string problem;
    int inotify = -1;
    std::unique_ptr<kit::WakePipe> stop;
    std::thread thread;
    // The watched folders' descriptors, each with the file name looked for in it.
    struct Watched {
        int descriptor;
        std::string name;
    };
    std::vector<Watched> watched;
};
