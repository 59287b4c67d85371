#pragma once
// A text control: a QLabel from the control's left to its divider, then a QLineEdit to its
// right. The field takes the kit's text over only when the program set it (its serial grew),
// never over what a person is typing; a disabled control is a read-only field.

#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QtView.h"

namespace kit {

class QtTextControlView final : public QtView {
public:
    QtTextControlView(const std::string& name, QtWindow& window);
    void Place(const ViewState& view, const WindowState& window, const QtUnits& units) override;
    QWidget* FocusTarget() const override { return field_.get(); }

private:
    void ShowLabelOn(const std::optional<QColor>& backdrop);

    // The serial of the kit's text the field last took over.
    std::uint64_t textSerial_;
    std::unique_ptr<QLabel> label_;
    std::unique_ptr<QLineEdit> field_;
};

} // namespace kit
