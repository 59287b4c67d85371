#pragma once
// A looper's first-in, first-out queue of messages. It has its own small lock, never the
// looper's, so posting never waits for a busy loop.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "kit/messaging/Message.h"

namespace kit {

class MessageQueue {
public:
    // False once the queue is closed; the message is then dropped.
    bool Push(std::unique_ptr<BMessage> message);
    // Blocks until a message is there; null once the queue is closed.
    std::unique_ptr<BMessage> Pop();
    // Closes the queue and answers how many messages were still in it (they are dropped).
    int Close();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::unique_ptr<BMessage>> messages_;
    bool closed_ = false;
};

} // namespace kit
