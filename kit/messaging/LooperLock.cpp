/*
 * Passes a recursive lock between threads by waking all the waiters at once and letting them
 * compete; a thread that loses queues a new Waiter. Each Waiter lives on its blocked thread's
 * stack, and mutex_ guards the list, the owner and the depth.
 */
#include "kit/messaging/LooperLock.h"

namespace kit {

void LooperLock::Lock()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock guard(mutex_);
    if (owner_ == self) {
        ++depth_;
        return;
    }
    while (depth_ > 0) {
        Waiter waiter;
        waiters_.push_back(&waiter);
        released_.wait(guard, [&] { return waiter.woken; });
        // Unlock removed us from the list and counted us again.
    }
    owner_ = self;
    depth_ = 1;
}

void LooperLock::Unlock()
{
    std::scoped_lock guard(mutex_);
    if (owner_ != std::this_thread::get_id() || depth_ == 0)
        return;
    if (--depth_ > 0)
        return;
    owner_ = std::thread::id();
    for (Waiter* waiter : waiters_) {
        waiter->woken = true;
        waiter->uncounted.Resume();
    }
    // Emptied before mutex_ is released, since each Waiter is destroyed once its thread wakes.
    waiters_.clear();
    released_.notify_all();
}

bool LooperLock::IsHeldByCaller() const
{
    return DepthForCaller() > 0;
}

int LooperLock::DepthForCaller() const
{
    std::scoped_lock guard(mutex_);
    return owner_ == std::this_thread::get_id() ? depth_ : 0;
}

} // namespace kit
