/*
 * Forwards a panel's calls to a session it shares with the display, and hides that session when
 * the panel is destroyed.
 */
#include "kit/storage/FilePanel.h"

#include "kit/messaging/Application.h"

// The session copies the message; the temporary unique_ptr then deletes the caller's original.
BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory, uint32,
    bool allowMultipleSelection, BMessage* message, BRefFilter* filter, bool, bool)
    : mode_(mode)
    , session_(std::make_shared<kit::PanelSession>(target ? *target : be_app_messenger,
          std::unique_ptr<BRefFilter>(filter), allowMultipleSelection,
          directory ? directory->Path() : std::string(), std::unique_ptr<BMessage>(message).get()))
{
}

BFilePanel::~BFilePanel()
{
    session_->Hide();
}

void BFilePanel::Show()
{
    session_->Show();
}

void BFilePanel::Hide()
{
    session_->Hide();
}
