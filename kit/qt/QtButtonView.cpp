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
    QObject::connect(
        button_.get(), &QPushButton::clicked, button_.get(), [id, name] { input::PressButton(id, name); });
    window.Watch(button_.get(), name);
    button_->show();
}

void QtButtonView::Place(const ViewState& view, const WindowState& window, const QtUnits& units)
{
    button_->setGeometry(units.Frame(view.frame));
    button_->setText(Literal(view.label));
    button_->setDefault(view.name == window.defaultButton);
    button_->setEnabled(view.enabled);
}

} // namespace kit
