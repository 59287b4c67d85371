#pragma once
// Counts the kit's outstanding work, so that a test (or a display that wants to) can wait
// until every loop has finished what it was given. A message counts from the moment it is
// posted until its dispatch has returned. A loop thread that waits for a person (an alert)
// or for another looper's lock stops counting while it waits, so an alert that is up, or a
// thread queued behind it, reads as idle.

#include <chrono>

namespace kit {

class Activity {
public:
    static void Begin(int count = 1);
    static void End(int count = 1);
    // Blocks until nothing is outstanding; false when the timeout passed first.
    static bool WaitIdle(std::chrono::milliseconds timeout);
    static int Outstanding();

    // True on a loop thread while it dispatches a message.
    static bool ThreadIsCounted();

    // Marks the calling thread as dispatching for the scope's life.
    class DispatchScope {
    public:
        DispatchScope();
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        bool previous_;
    };

    // Stops counting the calling thread while it waits (no effect on threads that do not
    // count); it counts again when the scope ends. A thread that wakes it (an alert's answer,
    // a looper's lock handed over) calls Resume first instead, under the lock the wait is on,
    // so the kit never reads idle between the wake and the waiter going on.
    class WaitScope {
    public:
        WaitScope();
        ~WaitScope();
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

        // Counts the waiting thread again; once, whoever calls it.
        void Resume();

    private:
        bool uncounted_;
    };
};

} // namespace kit
