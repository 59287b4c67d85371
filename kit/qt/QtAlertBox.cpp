#include "QtAlertBox.h"

#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "DisplayInput.h"

namespace kit {
namespace {
QMessageBox::Icon IconOf(alert_type type)
{
    switch (type) {
    case B_WARNING_ALERT:
        return QMessageBox::Warning;
    case B_STOP_ALERT:
        return QMessageBox::Critical;
    case B_EMPTY_ALERT:
        return QMessageBox::NoIcon;
    default:
        return QMessageBox::Information;
    }
}
} // namespace

QtAlertBox::QtAlertBox(const AlertState& alert, QWidget* owner)
    : QMessageBox(owner)
    , id_(alert.id)
    , escapeButton_(alert.escapeButton)
{
    setWindowTitle(QString::fromStdString(alert.title));
    setTextFormat(Qt::PlainText);
    setText(QString::fromStdString(alert.text));
    setIcon(IconOf(alert.type));
    // One role for all, so Qt keeps the kit's order and guesses no Escape button of its own.
    for (const std::string& label : alert.buttons)
        buttons_.push_back(addButton(QString::fromStdString(label), QMessageBox::ActionRole));
    if (!buttons_.empty())
        setDefaultButton(buttons_.back());
    if (escapeButton_ >= 0 && size_t(escapeButton_) < buttons_.size())
        setEscapeButton(buttons_[size_t(escapeButton_)]);
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    connect(this, &QDialog::finished, this, [this] { Finished(); });
}

void QtAlertBox::CloseFromKit()
{
    closedByKit_ = true;
    done(0);
}

void QtAlertBox::keyPressEvent(QKeyEvent* event)
{
    // Qt would take a lone button as the Escape button; the kit says which one, if any.
    if (event->key() == Qt::Key_Escape && escapeButton() == nullptr) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void QtAlertBox::Finished()
{
    if (closedByKit_)
        return;
    auto found = std::find(buttons_.begin(), buttons_.end(), clickedButton());
    if (found != buttons_.end())
        input::AnswerAlert(id_, int32(found - buttons_.begin()));
}

} // namespace kit
