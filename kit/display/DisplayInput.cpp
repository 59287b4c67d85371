/*
 * Turns what a person does into BMessages queued for the window through LooperRegistry, so the
 * caller never runs the window's own handling. Input aimed at one view starts from ForView, which
 * puts the view's name in the message; edits, moves and resizes also carry the serial they were
 * based on, so that a stale report can be told from a current one. Alerts take another path: their
 * answers go straight to AlertBoard, where a thread may be blocked waiting. No call here tells its
 * caller whether the window or alert was still there.
 */
#include "kit/display/DisplayInput.h"

#include "kit/display/AlertBoard.h"
#include "kit/display/DisplayState.h"
#include "kit/display/InputCodes.h"
#include "kit/messaging/LooperRegistry.h"
#include "kit/messaging/Message.h"

namespace kit::input {
namespace {
void Post(int32 window, const BMessage& message)
{
    LooperRegistry::Post(window, message);
}

BMessage ForView(uint32 code, const std::string& view)
{
    BMessage message(code);
    message.AddString("view", view);
    return message;
}
} // namespace

void EditText(
    int32 window, const std::string& view, const std::string& text, std::uint64_t baseSerial, std::uint64_t edit)
{
    BMessage message = ForView(code::kEditText, view);
    message.AddString("text", text);
    code::AddBase(message, baseSerial);
    code::AddEdit(message, edit);
    Post(window, message);
}

void TypeLines(int32 window, const std::string& view, const std::vector<std::string>& lines,
    const std::vector<std::uint64_t>& edits)
{
    BMessage message = ForView(code::kTypeLines, view);
    // The n-th "text" belongs to the n-th "edit", so the loop ends with the shorter list and the
    // two fields stay paired: three lines with two edit numbers send two lines.
    for (size_t i = 0; i < lines.size() && i < edits.size(); ++i) {
        message.AddString("text", lines[i]);
        message.AddInt64("edit", std::int64_t(edits[i]));
    }
    Post(window, message);
}

void Focus(int32 window, const std::string& view)
{
    Post(window, ForView(code::kFocus, view));
}

void PressEnter(int32 window)
{
    Post(window, BMessage(code::kEnter));
}

void PressShortcut(int32 window, char key)
{
    BMessage message(code::kShortcut);
    message.AddInt32("key", key);
    Post(window, message);
}

void ChooseMenuItem(int32 window, int menu, int item)
{
    BMessage message(code::kMenuItem);
    message.AddInt32("menu", menu);
    message.AddInt32("item", item);
    Post(window, message);
}

void PressButton(int32 window, const std::string& view)
{
    Post(window, ForView(code::kButton, view));
}

void PressCloseBox(int32 window)
{
    Post(window, BMessage(B_QUIT_REQUESTED));
}

void PressZoomBox(int32 window)
{
    Post(window, BMessage(B_ZOOM));
}

void ChooseQuit(const WindowState& window)
{
    // Both indices are -1 when no item has the role, so testing the menu alone is enough. They
    // count within this copy of the window's state.
    if (const auto [menu, item] = window.ItemWithRole(ItemRole::Quit); menu >= 0)
        ChooseMenuItem(window.id, menu, item);
    else
        PressCloseBox(window.id);
}

void ResizeWindow(int32 window, float width, float height, std::uint64_t baseSerial)
{
    BMessage message(code::kResize);
    message.AddFloat("width", width);
    message.AddFloat("height", height);
    code::AddBase(message, baseSerial);
    Post(window, message);
}

void MoveWindow(int32 window, float left, float top, std::uint64_t baseSerial)
{
    BMessage message(code::kMove);
    message.AddFloat("left", left);
    message.AddFloat("top", top);
    code::AddBase(message, baseSerial);
    Post(window, message);
}

void DropFiles(int32 window, const std::vector<std::string>& paths)
{
    BMessage message(B_SIMPLE_DATA);
    // The references keep the order of the paths; an empty list still posts a message, with no
    // "refs" in it.
    for (const std::string& path : paths) {
        entry_ref ref(path);
        message.AddRef("refs", &ref);
    }
    Post(window, message);
}

void AnswerAlert(int32 alert, int32 button)
{
    // The result is dropped, so an answer to an alert already gone does nothing.
    AlertBoard::Answer(alert, button);
}

void EscapeAlert(int32 alert)
{
    AlertBoard::AnswerEscape(alert);
}

void CloseAlert(int32 alert)
{
    AlertBoard::AnswerClosed(alert);
}

} // namespace kit::input
