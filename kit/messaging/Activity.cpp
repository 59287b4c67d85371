/*
 * Keeps one process-wide count under a mutex, and a flag per thread that says whether its current
 * message is in that count. Begin and End move the count, and reaching zero wakes WaitIdle.
 * DispatchScope sets the flag; WaitScope reads it to take the thread's one unit out and put it
 * back.
 */
#include "kit/messaging/Activity.h"

#include <condition_variable>
#include <mutex>

namespace kit {
namespace {
std::mutex mutex;
std::condition_variable idle;
int outstanding = 0;
thread_local bool dispatching = false;
} // namespace

void Activity::Begin(int count)
{
    std::scoped_lock lock(mutex);
    outstanding += count;
}

void Activity::End(int count)
{
    std::scoped_lock lock(mutex);
    outstanding -= count;
    if (outstanding <= 0)
        idle.notify_all();
}

bool Activity::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return idle.wait_for(lock, timeout, [] { return outstanding <= 0; });
}

int Activity::Outstanding()
{
    std::scoped_lock lock(mutex);
    return outstanding;
}

bool Activity::ThreadIsCounted()
{
    return dispatching;
}

Activity::DispatchScope::DispatchScope()
    : previous_(dispatching)
{
    dispatching = true;
}
Activity::DispatchScope::~DispatchScope()
{
    // Restoring the saved value, not false, keeps an outer dispatch marked when scopes nest.
    dispatching = previous_;
}

Activity::WaitScope::WaitScope()
    : uncounted_(dispatching)
{
    if (uncounted_)
        End();
}
Activity::WaitScope::~WaitScope()
{
    Resume();
}

void Activity::WaitScope::Resume()
{
    if (uncounted_) {
        // Cleared before Begin, so the destructor that follows an early Resume adds no second
        // unit.
        uncounted_ = false;
        Begin();
    }
}

} // namespace kit
