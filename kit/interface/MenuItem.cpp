/*
 * Copies the label and takes ownership of the message, which may be null.
 */
#include "kit/interface/MenuItem.h"

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : label_(label ? label : "")
    , message_(message)
    , shortcut_(shortcut)
    , modifiers_(modifiers)
{
}
