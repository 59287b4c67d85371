#pragma once
// The alerts that are up, each waiting for its answer. Go blocks on the board, a display
// answers through it, and the application closes every alert when it quits, so a thread
// waiting for a person never outlives the program.

#include <functional>

#include "kit/display/DisplayState.h"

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
    // Escape in the alert: answers it with EscapeAnswer; false when Escape has no button
    // there or the alert is not up.
    static bool AnswerEscape(int32 id);
    // The alert was closed from outside (a window manager's close request): answers it with
    // ClosedAnswer, exactly as if that button had been pressed. False when it is not up.
    static bool AnswerClosed(int32 id);
    // Answers every alert that is up with ClosedAnswer, and every later one at once, until Reopen.
    static void CloseAll();
    static void Reopen();

    // An alert closed without one of its buttons: its Escape button, else its first.
    static int32 ClosedAnswer(const AlertState& alert);
    // The button Escape presses: the one with the Escape shortcut, else a lone button (a box
    // with one "Okay" has nothing else to mean); -1 when there are several and none is Escape's.
    static int32 EscapeAnswer(const AlertState& alert);

private:
    static bool AnswerWith(int32 id, const std::function<int32(const AlertState&)>& choose);
};

} // namespace kit
