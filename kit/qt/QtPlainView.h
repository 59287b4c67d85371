#pragma once
// A plain view: a widget at its frame, filled with the view's colour when it has one.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "kit/qt/QtView.h"

namespace kit {

class QtPlainView final : public QtView {
public:
    QtPlainView(const std::string& name, QtWindow& window);
    void Place(const ViewState& view, const WindowState& window, const QtUnits& units) override;
    void ForgetPlaced() override { placed_.reset(); }

private:
    // What Place last set, in pixels.
    struct Placed {
        QRect frame;
        bool hasViewColor = false;
        rgb_color viewColor;
    };

    std::optional<Placed> placed_;
    std::unique_ptr<QWidget> widget_;
};

} // namespace kit
