#include "kit/qt/QtAlertBox.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <xcb/xcb.h>

#include "kit/display/AlertBoard.h"
#include "kit/display/DisplayInput.h"
#include "kit/qt/QtAccessible.h"
#include "kit/qt/QtEnterKey.h"
#include "kit/qt/QtPushButton.h"
#include "kit/qt/QtUnits.h"
#include "kit/qt/QtWindowFrame.h"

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

QStyle::StandardPixmap PixmapOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// `icon` `size` pixels high. Qt draws an icon at most as large as its largest image, which can be
// smaller than a large font asks for: the largest is brought to the size.
QPixmap OfSize(const QIcon& icon, int size, qreal pixelRatio)
{
    const int pixels = int(std::lround(size * pixelRatio));
    QSize largest(pixels, pixels);
    for (const QSize& available : icon.availableSizes())
        largest = largest.expandedTo(available);
    QPixmap pixmap = icon.pixmap(largest);
    if (pixmap.height() != pixels)
        pixmap = pixmap.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

// Room a message needs around its text at most, wherever the box is shown: the box's
// margins and spacing, the button row and a window manager's title bar and frame.
constexpr int kRoomAroundText = 140;
// A message reads best in lines of about this width, as other desktop message boxes keep them.
constexpr int kReadableWidth = 480;

// Whether the X server no longer has `window`, as after another client's XDestroyWindow.
bool GoneFromX(WId window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window)), &error));
    const bool gone = error != nullptr && error->error_code == XCB_WINDOW;
    std::free(error);
    return gone;
}

} // namespace

QtAlertBox::QtAlertBox(const AlertState& alert, QWidget* owner)
    : QDialog(owner)
    , alert_(alert)
    , icon_(IconOf(alert.type))
{
    setObjectName("Alert");
    setWindowTitle(QString::fromStdString(alert.title));
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // An alert to assistive tools, titled and described by its message, as a message box is:
    // a screen reader reads both as it appears, before the button that has the focus.
    SetAccessibleRole(*this, QAccessible::AlertMessage);
    setAccessibleName(windowTitle());
    setAccessibleDescription(Text());

    auto* body = new QHBoxLayout;
    if (icon_ != QMessageBox::NoIcon) {
        auto* icon = new QLabel(this);
        icon->setObjectName("AlertIcon");
        // The style's size at the standard font, grown by the font as the window is (QtUnits).
        const int size = QtUnits::ForApplication().Pixels(
            float(style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this)));
        icon->setPixmap(OfSize(style()->standardIcon(PixmapOf(icon_), nullptr, this), size, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignTop);
        body->addWidget(icon, 0, Qt::AlignTop);
    }
    // A read-only text view rather than a label: it wraps inside a word when it has to and
    // scrolls when the text is taller than the screen. On the window's colour, without a
    // frame, it reads as the message it is.
    text_ = new QTextEdit(this);
    text_->setObjectName("AlertText");
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab reaches the message too, so it can be read again and copied from the keyboard.
    text_->setFocusPolicy(Qt::StrongFocus);
    text_->setAccessibleName(QStringLiteral("Message"));
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    text_->setPalette(palette);
    text_->setPlainText(QString::fromStdString(alert.text));
    body->addWidget(text_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        auto* button = new QtPushButton(QString::fromStdString(alert.buttons[i]), this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Press(i); });
        buttons_.push_back(button);
        row->addWidget(button);
    }
    if (!buttons_.empty())
        buttons_.back()->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(row);
    // Sized for its text and its screen, like any message box: a larger box would only be empty.
    // Where a compositor's maximized size must be taken as it comes, the box may grow to it.
    layout->setSizeConstraint(MaximizedSizeIsExact() ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
    FitToScreen();
}

QString QtAlertBox::Text() const
{
    return QString::fromStdString(alert_.text);
}

void QtAlertBox::FitToScreen()
{
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int scrollBar = text_->verticalScrollBar()->sizeHint().width();
    const int margins = int(2 * text_->document()->documentMargin()) + 2 * text_->frameWidth();
    const int widest = std::max(120, room.width() - kRoomAroundText - scrollBar);

    // The width the text takes with no line wrapped, up to a readable width (or the
    // screen's, when that is narrower); then the height it wraps to at that width.
    QTextDocument measure;
    measure.setDefaultFont(text_->font());
    QTextOption wrapping = measure.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measure.setDefaultTextOption(wrapping);
    measure.setDocumentMargin(text_->document()->documentMargin());
    measure.setPlainText(text_->toPlainText());
    const int natural = int(std::ceil(measure.idealWidth()));
    const int width = std::clamp(natural, 160, std::min(kReadableWidth, widest));
    measure.setTextWidth(width);
    const int tall = int(std::ceil(measure.size().height())) + margins;
    const int highest = std::max(60, room.height() - kRoomAroundText);
    const bool scrolls = tall > highest;
    text_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    text_->setFixedSize(width + margins + (scrolls ? scrollBar : 0), std::min(tall, highest));
}

void QtAlertBox::Press(size_t button)
{
    if (answered_)
        return;
    answered_ = true;
    input::AnswerAlert(alert_.id, int32(button));
    QDialog::done(QDialog::Accepted);
}

void QtAlertBox::CloseFromKit()
{
    answered_ = true;
    QDialog::done(QDialog::Rejected);
}

void QtAlertBox::reject()
{
    if (!answered_) {
        answered_ = true;
        input::CloseAlert(alert_.id);
    }
    QDialog::reject();
}

void QtAlertBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        // The kit decides what Escape means here: maybe nothing (several buttons, none Escape's).
        const int32 button = AlertBoard::EscapeAnswer(alert_);
        if (button >= 0 && size_t(button) < buttons_.size())
            Press(size_t(button));
        event->accept();
        return;
    }
    if (IsEnter(*event)) {
        auto focused = std::find(buttons_.begin(), buttons_.end(), focusWidget());
        if (focused != buttons_.end())
            Press(size_t(focused - buttons_.begin()));
        else if (!buttons_.empty())
            Press(size_t(alert_.DefaultButton()));
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool QtAlertBox::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sees a native window destroyed by another client only as the window no longer
    // exposed, as when it is minimized; the X server tells the two apart. Answered once
    // the event is handled, as the window manager's close request is.
    if (watched == windowHandle() && event->type() == QEvent::Expose && !answered_
        && !windowHandle()->isExposed() && GoneFromX(windowHandle()->winId()))
        QTimer::singleShot(0, this, [this] { reject(); });
    return QDialog::eventFilter(watched, event);
}

void QtAlertBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (windowHandle())
        windowHandle()->installEventFilter(this); // installed again, it is still called once
    // A text that scrolls is read from its start.
    text_->moveCursor(QTextCursor::Start);
    text_->verticalScrollBar()->setValue(0);
    if (!buttons_.empty())
        buttons_.back()->setFocus(Qt::OtherFocusReason);
}

} // namespace kit
