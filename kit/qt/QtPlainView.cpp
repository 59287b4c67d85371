/*
 * Keeps a child widget in step with the view's state, setting only what differs from the last
 * Place; after ForgetPlaced the next Place sets everything again.
 */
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
    const Placed now { units.Frame(view.frame), view.hasViewColor, view.viewColor };
    const bool first = !placed_.has_value();
    if (first || placed_->frame != now.frame)
        widget_->setGeometry(now.frame);
    // A changed viewColor counts only while the view has a colour.
    if (first || placed_->hasViewColor != now.hasViewColor
        || (now.hasViewColor && !(placed_->viewColor == now.viewColor))) {
        if (view.hasViewColor) {
            QPalette palette = widget_->palette();
            palette.setColor(
                QPalette::Window, QColor(view.viewColor.red, view.viewColor.green, view.viewColor.blue));
            widget_->setPalette(palette);
        }
        // The palette keeps the last colour when the view loses its own; turning the fill off
        // stops it being painted.
        widget_->setAutoFillBackground(view.hasViewColor);
    }
    placed_ = now;
}

} // namespace kit
