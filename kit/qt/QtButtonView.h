#pragma once
// A button: a QPushButton at its frame, drawn as the default button when it is the window's.

#include <QRect>
#include <memory>
#include <optional>
#include <string>

#include "kit/qt/QtPushButton.h"
#include "kit/qt/QtView.h"

namespace kit {

class QtButtonView final : public QtView {
public:
    QtButtonView(const std::string& name, QtWindow& window);
    void Place(const ViewState& view, const WindowState& window, const QtUnits& units) override;
    void ForgetPlaced() override { placed_.reset(); }
    QWidget* FocusTarget() const override { return button_.get(); }

private:
    // What Place last set, in pixels.
    struct Placed {
        QRect frame;
        std::string label;
        bool isDefault = false;
        bool enabled = true;
    };

    std::optional<Placed> placed_;
    std::unique_ptr<QtPushButton> button_;
};

} // namespace kit
