#pragma once
// A text control: a QLabel from the control's left to its divider, then a QtLineField (a
// QLineEdit whose paint does not grow with its text) to its right. The field takes the kit's
// text over only when the program set it (its serial grew), never over what a person is typing; every other change of its text (typed, or set through the
// accessibility interface) goes to the kit as an edit; a disabled control is a read-only field in the theme's
// read-only look, whose text can be selected and copied, and which hands what a person types
// into it (a printable key, a paste, Enter) to the window's field that takes typing.

#include <QLabel>
#include <QKeyEvent>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/display/ShownText.h"
#include "kit/qt/QtLineField.h"
#include "kit/qt/QtView.h"

namespace kit {

class QtTextControlView final : public QtView {
public:
    QtTextControlView(const std::string& name, QtWindow& window);
    void Place(const ViewState& view, const WindowState& window, const QtUnits& units) override;
    void ForgetPlaced() override { placed_.reset(); }
    QWidget* FocusTarget() const override { return field_.get(); }

private:
    // What Place last set, in pixels.
    struct Placed {
        QRect frame;
        int split = 0; // where the label ends and the field begins
        std::string label;
        std::optional<QColor> backdrop;
        bool enabled = true;
    };

    void ShowLabelOn(const std::optional<QColor>& backdrop);
    void ShowReadOnly(bool readOnly);
    // Read-only: a key that would type, paste or submit moves the focus to the field that
    // takes typing and goes there. True when it went.
    bool PassOn(QKeyEvent* event);

    ShownText shown_;
    std::unique_ptr<QLabel> label_;
    std::unique_ptr<QtLineField> field_;
    std::unique_ptr<QObject> keys_; // watches the field's keys for PassOn, and its colours
    std::optional<Placed> placed_;
    std::optional<bool> readOnlyShown_;
    bool showingKitText_ = false; // while Place shows the kit's text, which is no edit
};

} // namespace kit
