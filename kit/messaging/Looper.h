#pragma once
// A message loop: a FIFO queue served by one thread, and a recursive lock that the thread
// holds while it dispatches each message.

#include <atomic>
#include <string>
#include <thread>

#include "kit/messaging/LooperLock.h"
#include "kit/messaging/Message.h"
#include "kit/messaging/MessageQueue.h"
#include "kit/support/KitDefs.h"

class BLooper {
public:
    explicit BLooper(const char* name = nullptr);
    virtual ~BLooper();
    BLooper(const BLooper&) = delete;
    BLooper& operator=(const BLooper&) = delete;

    // Starts the loop on a thread of its own.
    virtual thread_id Run();
    // Ends the loop: on the loop's thread after the message being dispatched, from any other
    // thread once the messages queued before it are done.
    virtual void Quit();

    // Queues a copy of the message (or a message with just the code); any thread, never waits.
    status_t PostMessage(uint32 what);
    status_t PostMessage(const BMessage* message);

    // False once the loop has ended.
    bool Lock();
    void Unlock();
    bool IsLocked() const { return lock_.IsHeldByCaller(); }

    const std::string& Name() const { return name_; }
    int32 Id() const { return id_; }
    bool IsLoopThread() const { return std::this_thread::get_id() == loopThread_.load(); }

    // Hands the message to MessageReceived; subclasses deal with the kit's own codes first.
    virtual void DispatchMessage(BMessage* message);
    virtual void MessageReceived(BMessage* message);
    virtual bool QuitRequested();

protected:
    // Runs the loop on the calling thread until it quits.
    void RunLoop();
    // Joins the loop thread started by Run, if any.
    void WaitForLoop();
    // Called with the lock held, just before the calling thread releases it for the last time.
    virtual void WillUnlock() { }
    // Called on the loop's thread after its last message.
    virtual void LoopEnded() { }
    bool HasEnded() const { return ended_; }

private:
    // With the lock held, on the loop's thread.
    void EndLoop();

    std::string name_;
    int32 id_;
    kit::LooperLock lock_;
    kit::MessageQueue queue_;
    std::thread thread_;
    std::atomic<std::thread::id> loopThread_ {};
    std::atomic<bool> quitting_ { false };
    std::atomic<bool> ended_ { false };
};
