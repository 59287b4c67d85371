/*
 * Serves the main loop on the calling thread inside the display, and keeps the list of windows
 * until it deletes them. The constructor publishes the globals and queues the launch documents;
 * Run gives the display a callback that serves the loop, closes the windows and reports the quit.
 * Closing has two stages: EndWindows asks the windows to quit, then CloseWindows joins and deletes
 * them.
 */
#include "kit/messaging/Application.h"

#include "kit/display/AlertBoard.h"
#include "kit/display/Display.h"
#include "kit/interface/Window.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {
std::mutex launchMutex;
std::vector<std::string> launchDocuments;
} // namespace

BApplication::BApplication(const char* signature)
    : BLooper("application")
    , signature_(signature ? signature : "")
{
    be_app = this;
    be_app_messenger = BMessenger(this);
    kit::AlertBoard::Reopen();

    // Queued now, so they are the first message Run serves: after the window the
    // subclass's constructor shows.
    std::vector<std::string> documents;
    {
        std::scoped_lock guard(launchMutex);
        // The swap empties the shared list, so an application made later in the process does not
        // receive the same documents again.
        documents.swap(launchDocuments);
    }
    if (!documents.empty()) {
        BMessage refs(B_REFS_RECEIVED);
        for (const std::string& path : documents) {
            entry_ref ref(path);
            refs.AddRef("refs", &ref);
        }
        refs.AddInt32(kLaunchField, 1);
        PostMessage(&refs);
    }
}

BApplication::~BApplication()
{
    // After Run the list is already empty; this covers an application destroyed without having
    // run.
    CloseWindows();
    // If another application has since taken the globals, they are left alone.
    if (be_app == this) {
        be_app = nullptr;
        be_app_messenger = BMessenger();
    }
}

void BApplication::SetLaunchDocuments(std::vector<std::string> paths)
{
    std::scoped_lock guard(launchMutex);
    launchDocuments = std::move(paths);
}

thread_id BApplication::Run()
{
    kit::Display::Current().RunApplication([this] {
        ReadyToRun();
        RunLoop();
        CloseWindows();
        kit::Display::Current().ApplicationQuit();
    });
    return Id();
}

void BApplication::RefsReceived(BMessage*) { }
void BApplication::AboutRequested() { }
void BApplication::ReadyToRun() { }

void BApplication::DispatchMessage(BMessage* message)
{
    switch (message->what) {
    case B_REFS_RECEIVED:
        RefsReceived(message);
        return;
    case B_ABOUT_REQUESTED:
        AboutRequested();
        return;
    case B_QUIT_REQUESTED:
        if (QuitRequested()) {
            // Now, while this message still counts as work: whatever reaches a window
            // after this is queued behind its end and never served.
            EndWindows();
            // On the loop's own thread this only sets a flag, so the loop ends once this dispatch
            // has returned.
            Quit();
        }
        return;
    default:
        // The base class must see the remaining codes, among them the private one that Quit posts
        // from another thread; without this call such a Quit would not end the loop.
        BLooper::DispatchMessage(message);
    }
}

int32 BApplication::CountWindows() const
{
    std::scoped_lock guard(windowsMutex_);
    return int32(windows_.size());
}

BWindow* BApplication::WindowAt(int32 index) const
{
    std::scoped_lock guard(windowsMutex_);
    if (index < 0 || size_t(index) >= windows_.size())
        return nullptr;
    return windows_[size_t(index)];
}

void BApplication::AddWindow(BWindow* window)
{
    std::scoped_lock guard(windowsMutex_);
    windows_.push_back(window);
}

void BApplication::EndWindows()
{
    // Alerts first: a window blocked in one could not end its loop.
    kit::AlertBoard::CloseAll();
    std::scoped_lock guard(windowsMutex_);
    for (BWindow* window : windows_)
        window->Quit();
}

void BApplication::CloseWindows()
{
    EndWindows();
    std::vector<BWindow*> windows;
    {
        std::scoped_lock guard(windowsMutex_);
        // The list is taken out so that the lock is free during the joins. A window's thread that
        // calls CountWindows before its loop ends would otherwise wait for this thread while this
        // thread waits for it.
        windows.swap(windows_);
    }
    for (BWindow* window : windows) {
        window->WaitForLoop();
        delete window;
    }
}
