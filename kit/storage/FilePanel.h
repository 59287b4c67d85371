#pragma once
// A panel for choosing a file. Show puts it up (the display browses it through its
// kit::PanelSession); the chosen file goes to the target as B_REFS_RECEIVED, with the
// entry under "refs". The panel owns its filter.

#include <memory>

#include "kit/messaging/Message.h"
#include "kit/messaging/Messenger.h"
#include "kit/storage/Entry.h"
#include "kit/storage/PanelSession.h"
#include "kit/storage/RefFilter.h"
#include "kit/support/KitDefs.h"

class BFilePanel {
public:
    // With no target the panel sends to be_app_messenger; with no `directory` it starts in
    // the current folder. The panel takes `message` and `filter` over.
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
        const entry_ref* directory = nullptr, uint32 nodeFlavors = 0, bool allowMultipleSelection = true,
        BMessage* message = nullptr, BRefFilter* filter = nullptr, bool modal = false,
        bool hideWhenDone = true);
    ~BFilePanel();
    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;

    void Show();
    void Hide();
    bool IsShowing() const { return session_->IsShowing(); }
    BRefFilter* RefFilter() const { return session_->Filter(); }
    file_panel_mode PanelMode() const { return mode_; }
    const std::shared_ptr<kit::PanelSession>& Session() const { return session_; }

private:
    file_panel_mode mode_;
    std::shared_ptr<kit::PanelSession> session_;
};
