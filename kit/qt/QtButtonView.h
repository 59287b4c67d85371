#pragma once
// A button: a QPushButton at its frame, drawn as the default button when it is the window's.

#include <memory>
#include <string>

#include "kit/qt/QtPushButton.h"
#include "kit/qt/QtView.h"

namespace kit {

class QtButtonView final : public QtView {
public:
    QtButtonView(const std::string& name, QtWindow& window);
    void Place(const ViewState& view, const WindowState& window, const QtUnits& units) override;
    QWidget* FocusTarget() const override { return button_.get(); }

private:
    std::unique_ptr<QtPushButton> button_;
};

} // namespace kit
