#pragma once
// The alert cases every display that shows alerts is tried with: what Escape and a close
// from outside (a window manager's close box) answer, for each arrangement of buttons.

#include <cstddef>
#include <vector>

#include "kit/interface/Alert.h"

struct AlertCase {
    const char* name;
    std::vector<const char*> buttons;
    int32 escapeShortcut; // the button given the Escape shortcut, or -1
    // The answers; -1: the alert stays up, waiting for a button.
    int32 onEscape;
    int32 onClose;

    // The alert the case is about, as an application makes it.
    BAlert* Make(const char* title, const char* text) const
    {
        const auto label = [&](std::size_t i) { return i < buttons.size() ? buttons[i] : nullptr; };
        BAlert* alert = new BAlert(title, text, label(0), label(1), label(2));
        if (escapeShortcut >= 0)
            alert->SetShortcut(escapeShortcut, B_ESCAPE);
        return alert;
    }
};

inline const std::vector<AlertCase>& AlertCases()
{
    static const std::vector<AlertCase> cases {
        { "one button", { "Okay" }, -1, 0, 0 },
        { "one button with the Escape shortcut", { "Okay" }, 0, 0, 0 },
        { "two, Escape on the first", { "Cancel", "Load" }, 0, 0, 0 },
        { "two, Escape on the second", { "Load", "Cancel" }, 1, 1, 1 },
        { "three, none Escape's", { "Left", "Middle", "Right" }, -1, -1, 0 },
    };
    return cases;
}
