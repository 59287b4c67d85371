#include "QtTextControlView.h"

#include <limits>

#include "DisplayInput.h"
#include "QtUnits.h"
#include "QtWindow.h"

namespace kit {

QtTextControlView::QtTextControlView(const std::string& name, QtWindow& window)
    : QtView(ViewKind::TextControl)
    , textSerial_(kNoSerial)
    , label_(std::make_unique<QLabel>(&window))
    , field_(std::make_unique<QLineEdit>(&window))
{
    const QString objectName = QString::fromStdString(name);
    label_->setObjectName(objectName + "Label");
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field_->setObjectName(objectName);
    // Qt cuts a field's text at 32767 characters unless told otherwise; the kit and the
    // interpreter take any length, so neither a long line nor a long answer is cut.
    field_->setMaxLength(std::numeric_limits<int>::max());
    // A drop on the field loads the file like a drop on the window; it is not text.
    field_->setAcceptDrops(false);
    label_->setBuddy(field_.get());
    const int32 id = window.Id();
    QObject::connect(
        field_.get(), &QLineEdit::textEdited, field_.get(), [this, id, name](const QString& text) {
            // With the serial of the kit's text this field last took over, so the kit can place
            // what was typed ahead of an answer.
            input::EditText(
                id, name, text.toStdString(), textSerial_ == kNoSerial ? input::kAnyBase : textSerial_);
        });
    window.Watch(field_.get(), name);
    label_->show();
    field_->show();
}

void QtTextControlView::Place(const ViewState& view, const WindowState&)
{
    const QRect frame = ToQt(view.frame);
    const int divider = std::clamp(int(std::lround(view.divider)), 0, frame.width());
    label_->setText(QString::fromStdString(view.label));
    label_->setGeometry(frame.x(), frame.y(), divider, frame.height());
    field_->setGeometry(frame.x() + divider, frame.y(), frame.width() - divider, frame.height());
    // A disabled field shows the program's text: it cannot be typed into, but it stays fully
    // legible and its text can be selected and copied.
    field_->setReadOnly(!view.enabled);
    if (view.textSerial != textSerial_) {
        textSerial_ = view.textSerial;
        field_->setText(QString::fromStdString(view.text));
        if (!view.enabled)
            field_->setCursorPosition(0);
    }
}

} // namespace kit
