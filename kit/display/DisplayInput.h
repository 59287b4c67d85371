#pragma once
// What a person does, as a display reports it to the kit. Every call queues a message to
// the window (or answers an alert) and returns at once; it never waits for a looper, and
// a window or alert that has gone is ignored. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/display/Serial.h"
#include "kit/support/KitDefs.h"
#include "kit/support/LineLimit.h"

namespace kit {

struct WindowState;

} // namespace kit

namespace kit::input {

// The field's whole text as the person has edited it so far. `baseSerial` is the
// ViewState::textSerial of the kit's text that the display's field last took over, so the
// kit can tell an edit made before the program last set the text (a person typing ahead
// while an answer was being computed): it keeps what was typed since that text and drops
// what no longer applies. kNoSerial takes the text as it is. kit::ShownText keeps the serial
// for a display. `edit` numbers the edit (growing, never 0; 0 for none): the field's state comes
// back with the number of the last edit the kit has seen (ViewState::editsTaken).
void EditText(int32 window, const std::string& view, const std::string& text,
    std::uint64_t baseSerial = kNoSerial, std::uint64_t edit = 0);
// Lines read ahead, each typed into the field `view` (numbered by `edits`, one a line) and
// entered, one after the other on the window's thread while the kit has nothing else to do:
// the window stops before a line once something else is waiting (an answer set off work
// elsewhere, the program is quitting), and the field's ViewState::editsTaken tells the display
// which lines were taken, so it types the rest again once the kit is idle. The window's state
// is published after each line's Enter (what an alert or a panel the line brings up shows is
// the state before the line's edit).
void TypeLines(int32 window, const std::string& view, const std::vector<std::string>& lines,
    const std::vector<std::uint64_t>& edits);
void Focus(int32 window, const std::string& view);
// Enter: presses the window's default button.
void PressEnter(int32 window);
// Command (Ctrl) and a key: chooses the menu item with that shortcut (either case).
void PressShortcut(int32 window, char key);
void ChooseMenuItem(int32 window, int menu, int item);
void PressButton(int32 window, const std::string& view);
void PressCloseBox(int32 window);
void PressZoomBox(int32 window);
// A quit asked from outside the window (a signal, the end of input): chooses the item the
// application marked as quitting (ItemRole::Quit), else presses the close box, as a person
// would.
void ChooseQuit(const WindowState& window);
// The person (or the window manager) resized or moved the window: the client area's new size
// or position. `baseSerial` is the WindowState::frameSerial of the frame the display last
// took over; a report from before the program's latest frame is dropped, since the display is
// about to show that frame (a maximize's size arriving after the zoom it caused, say).
// kNoSerial takes the report as it is.
void ResizeWindow(int32 window, float width, float height, std::uint64_t baseSerial = kNoSerial);
void MoveWindow(int32 window, float left, float top, std::uint64_t baseSerial = kNoSerial);
// Files dropped on the window: a B_SIMPLE_DATA message with their references under "refs".
void DropFiles(int32 window, const std::vector<std::string>& paths);
void AnswerAlert(int32 alert, int32 button);
// Escape in an alert: its Escape button, or its only button; ignored when it has several
// and none of them is Escape's.
void EscapeAlert(int32 alert);
// The alert was closed from outside, not by one of its buttons (the window manager's close
// request, Alt+F4): answered as its Escape button, or else its first, as if pressed.
void CloseAlert(int32 alert);

} // namespace kit::input
