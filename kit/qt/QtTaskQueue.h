#pragma once
// Runs tasks handed over from any thread on the thread this object lives on (the GUI thread),
// in the order they were handed over, each as an event of its own among Qt's other events.
// The tasks wait in a queue of our own under our own lock rather than inside Qt's events: the
// hand-over is then ordered for ThreadSanitizer too, which cannot see the locks inside Qt (not
// built for it), and a task never lives in memory that Qt frees on another thread.

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace kit {

class QtTaskQueue final : public QObject {
public:
    // Any thread: runs `task` here, after every task posted before it.
    void Post(std::function<void()> task);

protected:
    bool event(QEvent* event) override;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace kit
