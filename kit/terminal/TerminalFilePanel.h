#pragma once
// The open panel as the full-screen display shows it: a box listing the panel's current
// folder, ".." first when there is a folder above, with a path a person may type instead.
// Only the display's thread uses it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/display/DisplayState.h"
#include "kit/terminal/LineEditor.h"
#include "kit/terminal/TerminalKey.h"

namespace kit {

class PanelSession;
class TerminalScreen;

class TerminalFilePanel {
public:
    // `title` heads the panel's frame.
    explicit TerminalFilePanel(std::string title)
        : title_(std::move(title))
    {
    }

    // Starts afresh, listing the panel's folder, when another panel (or none) is showing.
    void Follow(const std::shared_ptr<PanelSession>& panel);
    // A key for the panel that is showing on `screen`.
    void Key(PanelSession& panel, const TerminalKey& key, const TerminalScreen& screen);
    // Draws the panel centred on the screen, with the cursor in the path while one is typed.
    void Draw(TerminalScreen& screen);
    bool TypingPath() const { return typingPath_; }

private:
    // Lists the panel's folder afresh, from its first entry.
    void Refresh(PanelSession& panel);
    void ChooseEntry(PanelSession& panel);
    void ChooseTypedPath(PanelSession& panel);

    const std::string title_;
    int32 panelId_ = 0;
    std::string directory_;
    std::vector<PanelEntry> entries_; // ".." first when there is a folder above
    int selected_ = 0, listTop_ = 0;
    bool typingPath_ = false;
    LineEditor path_;
    std::string note_;
};

} // namespace kit
