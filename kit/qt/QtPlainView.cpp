#include "kit/qt/QtPlainView.h"

#include "kit/qt/QtWindow.h"

namespace kit {

QtPlainView::QtPlainView(const std::string& name, QtWindow& window)
    : QtView(ViewKind::Plain)
    , widget_(std::make_unique<QWidget>(&window))
{
    widget_->setObjectName(QString::fromStdString(name));
    widget_->show();
}

void QtPlainView::Place(const ViewState& view, const WindowState&, const QtUnits& units)
{
    widget_->setGeometry(units.Frame(view.frame));
    if (view.hasViewColor) {
        QPalette palette = widget_->palette();
        palette.setColor(
            QPalette::Window, QColor(view.viewColor.red, view.viewColor.green, view.viewColor.blue));
        widget_->setPalette(palette);
    }
    widget_->setAutoFillBackground(view.hasViewColor);
}

} // namespace kit
