#pragma once
// A modal alert: a title, a text of one or more lines and up to three buttons. Go shows it,
// blocks only the calling thread until a button is pressed, deletes the alert and answers
// the button's index. Enter presses the last button.

#include <string>
#include <vector>

#include "kit/support/KitDefs.h"

class BAlert {
public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
        const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
        button_spacing spacing = B_EVEN_SPACING, alert_type type = B_INFO_ALERT);
    BAlert(const BAlert&) = delete;
    BAlert& operator=(const BAlert&) = delete;

    // Makes B_ESCAPE press the button at `index`; other keys are not offered (Enter always
    // presses the last button).
    void SetShortcut(int32 index, char key);
    int32 Go();

    alert_type Type() const { return type_; }
    const char* Text() const { return text_.c_str(); }

private:
    ~BAlert() = default; // Go deletes the alert

    std::string title_;
    std::string text_;
    std::vector<std::string> buttons_;
    alert_type type_;
    int32 escapeButton_ = -1;
};
