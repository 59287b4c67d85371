#pragma once
// Says a text to a screen reader without moving the keyboard focus. Qt before 6.8 has no
// announcement of its own, so it is what a screen reader presents the moment it appears: a
// notification, of no size, shown anew with each text and named by it. It sits in a status
// bar of no size, where Orca reads a notification as its text alone, without the word
// "notification" before every answer. GUI thread only.

#include <QString>
#include <QWidget>

namespace kit {

class QtAnnouncer final : public QWidget {
public:
    explicit QtAnnouncer(QWidget& window);

    // Presents `text` once; an empty text says nothing.
    void Announce(const QString& text);
    // What was presented last.
    QString Text() const;

private:
    QWidget* notice_; // a child
};

} // namespace kit
