/*
 * Moves messages from posting threads to the popping one, until a flag closes both ends for good.
 */
#include "kit/messaging/MessageQueue.h"

namespace kit {

bool MessageQueue::Push(std::unique_ptr<BMessage> message)
{
    {
        std::scoped_lock guard(mutex_);
        if (closed_)
            return false;
        messages_.push_back(std::move(message));
    }
    // Notified after the lock is released, so the woken thread need not wait for it.
    ready_.notify_one();
    return true;
}

std::unique_ptr<BMessage> MessageQueue::Pop()
{
    std::unique_lock guard(mutex_);
    ready_.wait(guard, [this] { return closed_ || !messages_.empty(); });
    if (closed_)
        return nullptr;
    std::unique_ptr<BMessage> message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

int MessageQueue::Close()
{
    std::scoped_lock guard(mutex_);
    closed_ = true;
    // Taken before the clear; the looper ends this many units of activity.
    int dropped = int(messages_.size());
    messages_.clear();
    ready_.notify_all();
    return dropped;
}

} // namespace kit
