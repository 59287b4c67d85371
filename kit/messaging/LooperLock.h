#pragma once
// The recursive lock of a looper. Unlike a plain recursive mutex it keeps the kit's
// activity count exact across a hand-over: a counting thread that has to wait stops
// counting, and the thread that releases the lock counts every waiter again before any of
// them can run, so the count never touches zero while a waiter is about to go on.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/messaging/Activity.h"

namespace kit {

class LooperLock {
public:
    void Lock();
    void Unlock();
    bool IsHeldByCaller() const;
    // How many times the calling thread holds the lock (0 when it does not).
    int DepthForCaller() const;

private:
    struct Waiter {
        Activity::WaitScope uncounted; // Unlock counts the waiter again as it wakes it
        bool woken = false;
    };

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
    std::vector<Waiter*> waiters_;
};

} // namespace kit
