#pragma once
// The kit's own message codes for what a display reports (see DisplayInput.h) and the
// names of their fields. Only the kit reads them.

#include <cstdint>

#include "kit/display/Serial.h"
#include "kit/messaging/Message.h"
#include "kit/support/KitDefs.h"

namespace kit::code {

enum : uint32 {
    kEditText = FourCC("_TXT"), // "view", "text", "base", "edit"
    kFocus = FourCC("_FOC"), // "view"
    kEnter = FourCC("_ENT"),
    kShortcut = FourCC("_KEY"), // "key"
    kMenuItem = FourCC("_MNU"), // "menu", "item"
    kButton = FourCC("_BTN"), // "view"
    kResize = FourCC("_RSZ"), // "width", "height", "base"
    kMove = FourCC("_MOV"), // "left", "top", "base"
    kTypeLines = FourCC("_LNS"), // "view", and "text" and "edit" once a line
};

// The serial a report was made from travels bit for bit in the "base" field; a message without
// one was made from no serial.
inline void AddBase(BMessage& message, std::uint64_t serial)
{
    message.AddInt64("base", std::int64_t(serial));
}
inline std::uint64_t FindBase(const BMessage& message)
{
    std::int64_t base = 0;
    return message.FindInt64("base", &base) == B_OK ? std::uint64_t(base) : kNoSerial;
}

// An edit's number (input::EditText) travels in the "edit" field; 0 when it has none.
inline void AddEdit(BMessage& message, std::uint64_t edit)
{
    if (edit != 0)
        message.AddInt64("edit", std::int64_t(edit));
}
inline std::uint64_t FindEdit(const BMessage& message)
{
    std::int64_t edit = 0;
    return message.FindInt64("edit", &edit) == B_OK ? std::uint64_t(edit) : 0;
}

} // namespace kit::code
