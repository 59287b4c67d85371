/*
 * Turns a button's kit state into calls on one QPushButton, touching only what differs from the
 * last Place, and sends clicks back to the kit by window id and view name.
 */
#include "kit/qt/QtButtonView.h"

#include "kit/display/DisplayInput.h"
#include "kit/qt/QtMnemonics.h"
#include "kit/qt/QtWindow.h"

namespace kit {

QtButtonView::QtButtonView(const std::string& name, QtWindow& window)
    : QtView(ViewKind::Button)
    , button_(std::make_unique<QtPushButton>(&window))
{
    button_->setObjectName(QString::fromStdString(name));
    // Enter is the window's default button, decided by the kit, not by Qt's focus.
    button_->setAutoDefault(false);
    const int32 id = window.Id();
    // The handler holds copies of the id and name, not this view, and the connection ends with the
    // button.
    QObject::connect(
        button_.get(), &QPushButton::clicked, button_.get(), [id, name] { input::PressButton(id, name); });
    window.Watch(button_.get(), name);
    button_->show();
}

void QtButtonView::Place(const ViewState& view, const WindowState& window, const QtUnits& units)
{
    const Placed now { units.Frame(view.frame), view.label, view.name == window.defaultButton, view.enabled };
    // True again after ForgetPlaced, so the next Place sets all four properties whatever their
    // values.
    const bool first = !placed_.has_value();
    if (first || placed_->frame != now.frame)
        button_->setGeometry(now.frame);
    if (first || placed_->label != now.label)
        button_->setText(Literal(view.label));
    if (first || placed_->isDefault != now.isDefault)
        button_->setDefault(now.isDefault);
    if (first || placed_->enabled != now.enabled)
        button_->setEnabled(now.enabled);
    placed_ = now;
}

} // namespace kit
