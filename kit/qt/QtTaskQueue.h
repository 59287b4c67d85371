#pragma once
// Runs tasks handed over from any thread on the thread this object lives on (the GUI thread),
// in the order they were handed over, each as an event of its own among Qt's other events.
// The tasks wait in a queue of our own under our own lock rather than inside Qt's events: the
// hand-over is then ordered for ThreadSanitizer too, which cannot see the locks inside Qt (not
// built for it), and a task never lives in memory that Qt frees on another thread.

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace kit {

class QtTaskQueue final : public QObject {
public:
    // Any thread: runs `task` here, after every task posted before it.
    void Post(std::function<void()> task);

    // How many tasks have been posted so far: a mark for AwaitPostAfter.
    std::uint64_t Posted() const { return posted_.load(std::memory_order_acquire); }
    // GUI thread: stays awake, running nothing, until a task has been posted since `mark` or
    // `limit` has passed. For an answer that is due at once (the window's new state after
    // Enter): a thread asleep in the event loop is woken only once its processor has been,
    // which on a virtual machine takes longer than the answer. The task itself then runs from
    // the event loop, in its place among the other events.
    void AwaitPostAfter(std::uint64_t mark, std::chrono::microseconds limit) const;

protected:
    bool event(QEvent* event) override;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    std::atomic<std::uint64_t> posted_ { 0 }; // counted once the task's event is posted
};

} // namespace kit
