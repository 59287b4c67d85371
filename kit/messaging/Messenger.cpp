/*
 * Reduces a looper to its number once, then looks that number up in the registry at each send or
 * check.
 */
#include "kit/messaging/Messenger.h"

#include "kit/messaging/Looper.h"
#include "kit/messaging/LooperRegistry.h"

// A null target becomes 0, which the registry never issues because its numbers start at 1.
BMessenger::BMessenger(const BLooper* target)
    : target_(target ? target->Id() : 0)
{
}

bool BMessenger::IsValid() const
{
    return kit::LooperRegistry::IsLive(target_);
}

status_t BMessenger::SendMessage(const BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    return kit::LooperRegistry::Post(target_, *message);
}

status_t BMessenger::SendMessage(uint32 what) const
{
    BMessage message(what);
    return SendMessage(&message);
}
