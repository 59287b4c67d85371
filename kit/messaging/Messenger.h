#pragma once
// Sends messages to a looper by its number, so a sender never holds a pointer to a looper
// that may have ended.

#include "kit/messaging/Message.h"
#include "kit/support/KitDefs.h"

class BLooper;

class BMessenger {
public:
    BMessenger() = default;
    explicit BMessenger(const BLooper* target);

    bool IsValid() const;
    // Queues a copy; B_BAD_PORT_ID once the target has gone.
    status_t SendMessage(const BMessage* message) const;
    status_t SendMessage(uint32 what) const;
    int32 TargetId() const { return target_; }

private:
    int32 target_ = 0;
};
