#include "kit/messaging/LooperRegistry.h"

#include <map>
#include <mutex>

#include "kit/messaging/Looper.h"

namespace kit {
namespace {
std::mutex mutex;
std::map<int32, BLooper*> loopers;
int32 lastId = 0;
} // namespace

int32 LooperRegistry::Add(BLooper* looper)
{
    std::scoped_lock guard(mutex);
    loopers[++lastId] = looper;
    return lastId;
}

void LooperRegistry::Remove(int32 id)
{
    std::scoped_lock guard(mutex);
    loopers.erase(id);
}

status_t LooperRegistry::Post(int32 id, const BMessage& message)
{
    // Held while posting so the looper cannot be removed and destroyed in between; posting
    // takes only the queue's own lock.
    std::scoped_lock guard(mutex);
    auto found = loopers.find(id);
    if (found == loopers.end())
        return B_BAD_PORT_ID;
    return found->second->PostMessage(&message);
}

bool LooperRegistry::IsLive(int32 id)
{
    std::scoped_lock guard(mutex);
    return loopers.count(id) != 0;
}

} // namespace kit
