#include "kit/qt/QtTaskQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <thread>

namespace kit {
namespace {
const QEvent::Type kRunTask = QEvent::Type(QEvent::registerEventType());
} // namespace

void QtTaskQueue::Post(std::function<void()> task)
{
    QEvent* run = nullptr;
    {
        // The event too is made under the lock, which event() takes before it reads it.
        std::scoped_lock guard(mutex_);
        tasks_.push_back(std::move(task));
        run = new QEvent(kRunTask);
    }
    // One event a task, so each keeps its place among the events posted around it.
    QCoreApplication::postEvent(this, run);
    posted_.fetch_add(1, std::memory_order_release);
}

void QtTaskQueue::AwaitPostAfter(std::uint64_t mark, std::chrono::microseconds limit) const
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // Yielding, so that on a single processor the thread that answers gets to run.
    while (Posted() == mark && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

bool QtTaskQueue::event(QEvent* event)
{
    std::unique_lock guard(mutex_);
    if (event->type() != kRunTask) {
        guard.unlock();
        return QObject::event(event);
    }
    if (tasks_.empty())
        return true;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    guard.unlock();
    task();
    return true;
}

} // namespace kit
