#pragma once
// The kit's own message codes for what a display reports (see DisplayInput.h) and the
// names of their fields. Only the kit reads them.

#include "KitDefs.h"

namespace kit::code {

enum : uint32 {
    kEditText = FourCC("_TXT"), // "view", "text", "base"
    kFocus = FourCC("_FOC"), // "view"
    kEnter = FourCC("_ENT"),
    kShortcut = FourCC("_KEY"), // "key"
    kMenuItem = FourCC("_MNU"), // "menu", "item"
    kButton = FourCC("_BTN"), // "view"
    kResize = FourCC("_RSZ"), // "width", "height"
    kMove = FourCC("_MOV"), // "left", "top"
};

} // namespace kit::code
