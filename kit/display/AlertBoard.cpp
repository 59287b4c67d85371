/*
 * Keeps alerts in a map under one mutex, from Open until the thread in Wait takes the answer. Open
 * assigns the id that Wait and the answering calls use. An answer is stored in the entry, then the
 * condition variable wakes the waiter. The first answer stands, and only Wait erases an entry, so
 * an alert answered before its Wait still delivers its answer.
 */
#include "kit/display/AlertBoard.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "kit/messaging/Activity.h"

namespace kit {
namespace {
struct Pending {
    AlertState alert;
    int32 answer = -1;
    // The waiting thread's, while it waits: whoever answers counts it again.
    Activity::WaitScope* waiting = nullptr;
};

std::mutex mutex;
std::condition_variable answered;
std::map<int32, Pending> pending;
int32 lastId = 0;
bool closed = false;
} // namespace

int32 AlertBoard::ClosedAnswer(const AlertState& alert)
{
    return alert.escapeButton >= 0 ? alert.escapeButton : 0;
}

// Unlike ClosedAnswer this can decline: two buttons and no Escape button give -1, which AnswerWith
// rejects, so the alert stays up.
int32 AlertBoard::EscapeAnswer(const AlertState& alert)
{
    if (alert.escapeButton >= 0)
        return alert.escapeButton;
    return alert.buttons.size() == 1 ? 0 : -1;
}

bool AlertBoard::Open(AlertState& alert)
{
    std::scoped_lock guard(mutex);
    if (closed)
        return false;
    alert.id = ++lastId;
    pending[alert.id] = Pending { alert, -1 };
    return true;
}

int32 AlertBoard::Wait(int32 id)
{
    std::unique_lock guard(mutex);
    auto found = pending.find(id);
    if (found == pending.end())
        return -1;
    // Waiting for a person is no work of the kit's.
    std::optional<Activity::WaitScope> waiting;
    // Skipped when the answer came before Wait. The pointer is to this call's local, and the entry
    // is erased before that local goes.
    if (found->second.answer < 0)
        found->second.waiting = &waiting.emplace();
    // All waiters share one condition variable, so each checks its own entry. Other alerts coming
    // and going while the lock is released leave this map iterator valid.
    answered.wait(guard, [&] { return found->second.answer >= 0; });
    const int32 answer = found->second.answer;
    pending.erase(found);
    return answer;
}

bool AlertBoard::Answer(int32 id, int32 button)
{
    return AnswerWith(id, [button](const AlertState&) { return button; });
}

bool AlertBoard::AnswerEscape(int32 id)
{
    return AnswerWith(id, EscapeAnswer);
}

bool AlertBoard::AnswerClosed(int32 id)
{
    return AnswerWith(id, ClosedAnswer);
}

bool AlertBoard::AnswerWith(int32 id, const std::function<int32(const AlertState&)>& choose)
{
    {
        std::scoped_lock guard(mutex);
        auto found = pending.find(id);
        if (found == pending.end() || found->second.answer >= 0)
            return false;
        // Chosen under the lock, from the alert as it is up.
        const int32 button = choose(found->second.alert);
        if (button < 0 || size_t(button) >= found->second.alert.buttons.size())
            return false;
        found->second.answer = button;
        if (found->second.waiting)
            found->second.waiting->Resume();
    }
    answered.notify_all();
    return true;
}

void AlertBoard::CloseAll()
{
    {
        std::scoped_lock guard(mutex);
        closed = true;
        for (auto& [id, entry] : pending)
            if (entry.answer < 0) {
                entry.answer = ClosedAnswer(entry.alert);
                if (entry.waiting)
                    entry.waiting->Resume();
            }
    }
    answered.notify_all();
}

void AlertBoard::Reopen()
{
    std::scoped_lock guard(mutex);
    closed = false;
}

} // namespace kit
