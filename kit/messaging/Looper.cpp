/*
 * Serves a queue on one thread and dispatches under the looper's lock. PostMessage counts a unit
 * of work and queues a copy; RunLoop pops it, locks, dispatches, unlocks and only then ends the
 * unit. Quitting sets a flag that RunLoop checks after the dispatch, and EndLoop closes the queue
 * so that later posts fail.
 */
#include "kit/messaging/Looper.h"

#include <memory>

#include "kit/messaging/Activity.h"
#include "kit/messaging/LooperRegistry.h"

namespace {
constexpr uint32 kEndLoop = FourCC("_END");
}

BLooper::BLooper(const char* name)
    : name_(name ? name : "")
    , id_(kit::LooperRegistry::Add(this))
{
}

BLooper::~BLooper()
{
    // Goes first: once it returns, no post through the registry is using this looper and no new
    // one can find it.
    kit::LooperRegistry::Remove(id_);
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach(); // a loop that deletes its own looper; nothing is left to join
        } else {
            Quit();
            thread_.join();
        }
    }
    // Unserved messages were counted when posted, so 3 dropped here take 3 off the count; after
    // EndLoop the queue is normally empty and this takes off 0.
    kit::Activity::End(queue_.Close());
}

thread_id BLooper::Run()
{
    if (!thread_.joinable() && !ended_)
        thread_ = std::thread([this] { RunLoop(); });
    return id_;
}

void BLooper::Quit()
{
    if (IsLoopThread())
        quitting_ = true;
    else
        PostMessage(kEndLoop);
}

status_t BLooper::PostMessage(uint32 what)
{
    BMessage message(what);
    return PostMessage(&message);
}

status_t BLooper::PostMessage(const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // Counted before the push, because the loop could otherwise finish the message and call End
    // before its Begin.
    kit::Activity::Begin();
    if (!queue_.Push(std::make_unique<BMessage>(*message))) {
        kit::Activity::End();
        return B_ERROR;
    }
    return B_OK;
}

bool BLooper::Lock()
{
    if (ended_)
        return false;
    lock_.Lock();
    // The loop may have ended while this thread waited for the lock, so the flag is checked again.
    if (ended_ && !IsLoopThread()) {
        lock_.Unlock();
        return false;
    }
    return true;
}

void BLooper::Unlock()
{
    if (lock_.DepthForCaller() == 1)
        WillUnlock();
    lock_.Unlock();
}

void BLooper::DispatchMessage(BMessage* message)
{
    if (message->what == kEndLoop) {
        quitting_ = true;
        return;
    }
    MessageReceived(message);
}

void BLooper::MessageReceived(BMessage*) { }

bool BLooper::QuitRequested()
{
    return true;
}

void BLooper::RunLoop()
{
    loopThread_ = std::this_thread::get_id();
    while (!ended_) {
        std::unique_ptr<BMessage> message = queue_.Pop();
        {
            kit::Activity::DispatchScope dispatching;
            lock_.Lock();
            // A null message means the queue was closed; the loop then ends with no unit to give
            // back.
            if (message)
                DispatchMessage(message.get());
            // The end is part of the message that asked for it: until the loop has ended,
            // the kit is not idle.
            if (quitting_ || !message)
                EndLoop();
            Unlock();
        }
        if (message)
            kit::Activity::End();
    }
}

void BLooper::EndLoop()
{
    ended_ = true;
    kit::Activity::End(queue_.Close());
    LoopEnded();
}

void BLooper::WaitForLoop()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}
