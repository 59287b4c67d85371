#pragma once

#include "library/ZBlooper.h"

// Shows every report in a modal warning alert with the one button "Okay": the header, an
// empty line, then the message and its detail. Show returns once the button is pressed and
// blocks only the calling thread.
class ZAlertBlooper : public ZBlooper {
public:
    ZAlertBlooper(const char* title, const char* header);

    void Show(const char* message) override;
    void Show(const char* message, const char* detail) override;
};
