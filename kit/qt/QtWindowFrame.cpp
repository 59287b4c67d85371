#include "kit/qt/QtWindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "kit/display/DisplayInput.h"

namespace kit {
namespace {

constexpr Qt::WindowStates kMaximized = Qt::WindowMaximized | Qt::WindowFullScreen;
// A window manager that still moves the window after this many put-backs means it: the frame
// it gives then stands, as a person's would, instead of a fight without end.
constexpr int kMostPutBacks = 8;
// How long the window manager must leave the window alone after a maximize before a size or a
// position is the person's again.
constexpr int kSettleMilliseconds = 1000;

} // namespace

bool MaximizedSizeIsExact()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QtWindowFrame::QtWindowFrame(QWidget& window, int32 id)
    : window_(window)
    , id_(id)
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    QObject::connect(&settle_, &QTimer::timeout, &window_, [this] { Settled(); });
}

bool QtWindowFrame::Maximized() const
{
    return window_.windowState() & kMaximized;
}

bool QtWindowFrame::ManagersFrame()
{
    if (Maximized())
        return true;
    if (!zooming_)
        return false;
    settle_.start(); // it is still at it
    PutBack();
    return true;
}

void QtWindowFrame::PutBack()
{
    const QRect kits = Placed();
    if (window_.geometry() != kits && putBacks_ < kMostPutBacks) {
        ++putBacks_;
        Show(kits);
    }
}

void QtWindowFrame::Show(const QRect& frame)
{
    held_ = exact_ && Maximized();
    if (!held_)
        window_.setGeometry(frame);
}

QRect QtWindowFrame::Placed() const
{
    return OnAvailableArea(units_.OnScreen(shown_));
}

QRect QtWindowFrame::OnAvailableArea(QRect frame) const
{
    // A Wayland client has no say in where its window goes.
    if (exact_)
        return frame;
    const QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (screen == nullptr)
        screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return frame;
    const QRect outer = window_.frameGeometry(), inner = window_.geometry();
    const QMargins framing(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect area = screen->availableGeometry().marginsRemoved(framing);
    frame.setSize(frame.size().boundedTo(area.size()).expandedTo(window_.minimumSize()));
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    return frame;
}

void QtWindowFrame::FitFramed()
{
    if (framedFit_ || !window_.isVisible() || window_.frameGeometry() == window_.geometry())
        return;
    framedFit_ = true;
    const QRect fitted = OnAvailableArea(window_.geometry());
    if (fitted != window_.geometry())
        window_.setGeometry(fitted); // its move and resize are reported as a person's would be
}

void QtWindowFrame::Settled()
{
    // Over first, so the put-back's own resize is not taken for the window manager's.
    zooming_ = false;
    PutBack();
}

void QtWindowFrame::LeaveMaximized()
{
    if (!Maximized())
        return;
    if (!exact_) {
        window_.setWindowState(window_.windowState() & ~kMaximized);
        return;
    }
    // Asked of the window, not the widget: the widget stays maximized until the compositor's
    // answer says it is not, and nothing is resized before. A compositor takes the request
    // only once the window has shown a frame of the maximized state (weston ignores it before).
    if (maximizedShown_ && !leaving_ && window_.windowHandle()) {
        leaving_ = true;
        window_.windowHandle()->setWindowStates(window_.windowHandle()->windowStates() & ~kMaximized);
    }
}

void QtWindowFrame::ApplyLimits(const WindowState& state)
{
    if (!applied_ && (state.flags & B_NOT_ZOOMABLE))
        window_.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    if (state.flags & B_NOT_RESIZABLE) {
        minWidth_ = maxWidth_ = state.frame.Width();
        minHeight_ = maxHeight_ = state.frame.Height();
    } else {
        minWidth_ = state.minWidth, maxWidth_ = state.maxWidth;
        minHeight_ = state.minHeight, maxHeight_ = state.maxHeight;
    }
    ShowLimits();
}

void QtWindowFrame::ShowLimits()
{
    window_.setMinimumSize(units_.Pixels(minWidth_), units_.Pixels(minHeight_));
    // Where the maximized size is exact the kit alone holds a size to the maximum: it answers
    // a larger one with its own frame, which Show then gives the window.
    if (exact_)
        window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        window_.setMaximumSize(units_.Pixels(maxWidth_), units_.Pixels(maxHeight_));
}

void QtWindowFrame::ApplyFrame(const WindowState& state)
{
    // The same serial means the kit took what was reported; a report it dropped comes back
    // as a newer serial.
    if (applied_ && state.frameSerial == serial_)
        return;
    applied_ = true;
    serial_ = state.frameSerial;
    shown_ = state.frame;
    LeaveMaximized();
    Show(Placed());
}

void QtWindowFrame::SetUnits(const QtUnits& units)
{
    if (units == units_)
        return;
    units_ = units;
    ShowLimits();
    if (applied_)
        Show(Placed());
}

void QtWindowFrame::Resized()
{
    if (ManagersFrame())
        return;
    FitFramed();
    const int width = window_.width(), height = window_.height();
    if (width == units_.Pixels(shown_.Width()) && height == units_.Pixels(shown_.Height()))
        return;
    shown_.right = shown_.left + units_.Units(width);
    shown_.bottom = shown_.top + units_.Units(height);
    input::ResizeWindow(id_, units_.Units(width), units_.Units(height), serial_);
}

void QtWindowFrame::Moved()
{
    if (ManagersFrame())
        return;
    FitFramed();
    const QPoint where = window_.geometry().topLeft();
    if (where.x() == int(std::lround(shown_.left)) && where.y() == int(std::lround(shown_.top)))
        return;
    shown_.OffsetTo(float(where.x()), float(where.y()));
    input::MoveWindow(id_, float(where.x()), float(where.y()), serial_);
}

void QtWindowFrame::StateChanged()
{
    if (!Maximized()) {
        // The compositor has confirmed: what the kit asked for meanwhile can be shown now.
        leaving_ = maximizedShown_ = false;
        if (held_)
            Show(Placed());
    }
    if (!(window_.windowState() & Qt::WindowMaximized))
        return;
    // The kit decides the frame, and a notice that repeats only zooms again to the same frame.
    // Until the window shows a frame of the kit's, what it is given is the window manager's
    // maximize: a size or position of it arriving after the zoom would otherwise undo it.
    if (exact_) {
        // Once the maximized size has reached the widget (its resize comes after this notice),
        // a frame of it is painted and shown at once; then the window may ask to leave.
        QTimer::singleShot(0, &window_, [this] {
            if (!Maximized())
                return;
            window_.repaint();
            maximizedShown_ = true;
            LeaveMaximized();
        });
    } else {
        LeaveMaximized();
    }
    zooming_ = true;
    putBacks_ = 0;
    settle_.start();
    input::PressZoomBox(id_);
}

} // namespace kit
