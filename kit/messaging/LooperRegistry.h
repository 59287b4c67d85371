#pragma once
// Every live looper by a small number, so that messengers and displays can post to a
// looper that may have ended without holding a pointer to it.

#include "kit/support/KitDefs.h"

class BLooper;
class BMessage;

namespace kit {

class LooperRegistry {
public:
    static int32 Add(BLooper* looper);
    static void Remove(int32 id);
    // Posts a copy of the message; B_BAD_PORT_ID when no such looper is live.
    static status_t Post(int32 id, const BMessage& message);
    static bool IsLive(int32 id);
};

} // namespace kit
