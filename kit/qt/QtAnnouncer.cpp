#include "kit/qt/QtAnnouncer.h"

#include "kit/qt/QtAccessible.h"

namespace kit {

QtAnnouncer::QtAnnouncer(QWidget& window)
    : QWidget(&window)
    , notice_(new QWidget(this))
{
    setObjectName("Announcer");
    SetAccessibleRole(*this, QAccessible::StatusBar);
    SetAccessibleRole(*notice_, QAccessible::Notification);
    for (QWidget* widget : { static_cast<QWidget*>(this), notice_ }) {
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->setGeometry(0, 0, 0, 0);
    }
    notice_->hide();
    show();
}

void QtAnnouncer::Announce(const QString& text)
{
    if (text.isEmpty())
        return;
    // A screen reader presents a notification as it starts showing: hidden first, so the same
    // text twice is said twice.
    notice_->hide();
    notice_->setAccessibleName(text);
    notice_->show();
}

QString QtAnnouncer::Text() const
{
    return notice_->accessibleName();
}

} // namespace kit
