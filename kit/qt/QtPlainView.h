#pragma once
// A plain view: a widget at its frame, filled with the view's colour when it has one.

#include <QWidget>
#include <memory>
#include <string>

#include "kit/qt/QtView.h"

namespace kit {

class QtPlainView final : public QtView {
public:
    QtPlainView(const std::string& name, QtWindow& window);
    void Place(const ViewState& view, const WindowState& window, const QtUnits& units) override;

private:
    std::unique_ptr<QWidget> widget_;
};

} // namespace kit
