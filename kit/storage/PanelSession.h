#pragma once
// The state of a file panel that a display shows: the folder it is in, the entries it
// lists through its filter, and the choice. Shared by the panel and the display, so either
// may go first; every operation takes the session's own lock and may run on any thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/display/DisplayState.h"
#include "kit/messaging/Messenger.h"
#include "kit/storage/RefFilter.h"

namespace kit {

class PanelSession : public std::enable_shared_from_this<PanelSession> {
public:
    PanelSession(BMessenger target, std::unique_ptr<BRefFilter> filter, bool multipleSelection,
        std::string directory, const BMessage* message);

    int32 Id() const { return id_; }
    bool AllowsMultipleSelection() const { return multiple_; }
    bool IsShowing() const;
    std::string Directory() const;
    // Moves to another folder; false, staying put, when `path` is not a folder.
    bool SetDirectory(const std::string& path);
    // The current folder's entries that the filter admits: folders first, then files, each
    // group by name. "." and ".." are not listed.
    std::vector<PanelEntry> List() const;
    // Whether the filter admits the entry at `path` (what List decides for one entry).
    bool Admits(const std::string& path) const;
    // Sends the chosen entries to the target under "refs" (B_REFS_RECEIVED unless the panel
    // has a message of its own) and hides the panel. With single selection only the first
    // is sent. Ignored while the panel is hidden.
    void Choose(const std::vector<std::string>& paths);
    void Cancel();

    void Show();
    void Hide();
    BRefFilter* Filter() const { return filter_.get(); }

private:
    bool AdmitsEntry(const std::string& path, const std::string& type) const;

    const int32 id_;
    const BMessenger target_;
    const std::unique_ptr<BRefFilter> filter_;
    const bool multiple_;
    const BMessage message_;
    mutable std::mutex mutex_;
    std::string directory_;
    bool showing_ = false;
};

} // namespace kit
