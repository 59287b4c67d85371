#pragma once
// A push button that shows the keyboard focus even when it is the default button, which the
// style draws with the same outline as focus, so a person tabbing to it could not see it.

#include <QPushButton>

namespace kit {

class QtPushButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kit
