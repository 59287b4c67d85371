#pragma once
// The application: the looper that Run serves on the calling thread, where file references
// (B_REFS_RECEIVED), About requests and quit requests arrive. One exists at a time, as
// be_app. When it quits it closes every alert that is up and every window, then Run returns.

#include <mutex>
#include <string>
#include <vector>

#include "kit/messaging/Looper.h"
#include "kit/messaging/Messenger.h"

class BWindow;

class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    ~BApplication() override;

    // Serves the application's messages until it quits; first delivers the launch
    // documents, if any, as one B_REFS_RECEIVED.
    thread_id Run() override;

    // B_REFS_RECEIVED: file references under "refs".
    virtual void RefsReceived(BMessage* message);
    virtual void AboutRequested();
    // Just before the first message is served.
    virtual void ReadyToRun();

    void DispatchMessage(BMessage* message) override;

    const char* Signature() const { return signature_.c_str(); }
    int32 CountWindows() const;
    BWindow* WindowAt(int32 index) const;

    // The files named when the program was started: the documents it was opened with. Their
    // B_REFS_RECEIVED also holds kLaunchField (an int32, 1), which no other message holds,
    // so that they can be told from files chosen later.
    static void SetLaunchDocuments(std::vector<std::string> paths);
    static constexpr const char* kLaunchField = "be:launch";

private:
    friend class BWindow;
    void AddWindow(BWindow* window);
    // Closes every alert and tells every window to end its loop.
    void EndWindows();
    // Ends every window's loop and deletes the windows.
    void CloseWindows();

    std::string signature_;
    mutable std::mutex windowsMutex_;
    std::vector<BWindow*> windows_;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
