#pragma once
// The alerts that are up, each waiting for its answer. Go blocks on the board, a display
// answers through it, and the application closes every alert when it quits, so a thread
// waiting for a person never outlives the program.

#include <vector>

#include "DisplayState.h"

namespace kit {

class AlertBoard {
public:
    // Puts the alert up and gives it its id. False while the board is closed: the caller
    // then takes ClosedAnswer at once.
    static bool Open(AlertState& alert);
    // Blocks the calling thread until the alert is answered; the answer's button index.
    static int32 Wait(int32 id);
    // False when the alert is not up or has no such button.
    static bool Answer(int32 id, int32 button);
    // Answers every alert that is up with ClosedAnswer, and every later one at once, until Reopen.
    static void CloseAll();
    static void Reopen();
    static std::vector<AlertState> OpenAlerts();

    // An alert closed without a person: its Escape button, else its first.
    static int32 ClosedAnswer(const AlertState& alert);
};

} // namespace kit
