/*
 * Collects an alert's texts and buttons, then has Go publish them to the current display and block
 * until the board has an answer, or take the board's closed answer when the alert cannot be
 * opened.
 */
#include "kit/interface/Alert.h"

#include "kit/display/AlertBoard.h"
#include "kit/display/Display.h"

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
    const char* button2, button_width, button_spacing, alert_type type)
    : title_(title ? title : "")
    , text_(text ? text : "")
    , type_(type)
{
    for (const char* label : { button0, button1, button2 }) {
        // The first null ends the list, so a label after it is ignored.
        if (label == nullptr)
            break;
        buttons_.emplace_back(label);
    }
    if (buttons_.empty())
        buttons_.emplace_back("OK"); // an alert nobody could dismiss helps no one
}

void BAlert::SetShortcut(int32 index, char key)
{
    if (key == B_ESCAPE && index >= 0 && size_t(index) < buttons_.size())
        escapeButton_ = index;
}

int32 BAlert::Go()
{
    kit::AlertState alert;
    alert.title = title_;
    alert.text = text_;
    alert.buttons = buttons_;
    alert.type = type_;
    alert.escapeButton = escapeButton_;

    int32 answer;
    if (kit::AlertBoard::Open(alert)) {
        kit::Display& display = kit::Display::Current();
        display.AlertShown(alert);
        answer = kit::AlertBoard::Wait(alert.id);
        display.AlertClosed(alert.id);
    } else {
        answer = kit::AlertBoard::ClosedAnswer(alert);
    }
    // The alert must come from new; from here on only locals may be touched.
    delete this;
    return answer;
}
