#include "QtWindowFrame.h"

#include <QWidget>

#include "DisplayInput.h"
#include "QtUnits.h"

namespace kit {
namespace {

constexpr Qt::WindowStates kMaximized = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

QtWindowFrame::QtWindowFrame(QWidget& window, int32 id)
    : window_(window)
    , id_(id)
{
}

bool QtWindowFrame::Maximized() const
{
    return window_.windowState() & kMaximized;
}

void QtWindowFrame::LeaveMaximized()
{
    if (Maximized())
        window_.setWindowState(window_.windowState() & ~kMaximized);
}

void QtWindowFrame::ApplyLimits(const WindowState& state)
{
    if (!applied_ && (state.flags & B_NOT_ZOOMABLE))
        window_.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    if (state.flags & B_NOT_RESIZABLE) {
        window_.setFixedSize(ToSize(state.frame.Width()), ToSize(state.frame.Height()));
    } else {
        window_.setMinimumSize(ToSize(state.minWidth), ToSize(state.minHeight));
        window_.setMaximumSize(ToSize(state.maxWidth), ToSize(state.maxHeight));
    }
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
    window_.setGeometry(ToQt(state.frame));
}

void QtWindowFrame::Resized()
{
    if (Maximized())
        return;
    const int width = window_.width(), height = window_.height();
    if (width == ToSize(shown_.Width()) && height == ToSize(shown_.Height()))
        return;
    shown_.right = shown_.left + float(width);
    shown_.bottom = shown_.top + float(height);
    input::ResizeWindow(id_, float(width), float(height), serial_);
}

void QtWindowFrame::Moved()
{
    if (Maximized())
        return;
    const QPoint where = window_.geometry().topLeft();
    if (where.x() == int(std::lround(shown_.left)) && where.y() == int(std::lround(shown_.top)))
        return;
    shown_.OffsetTo(float(where.x()), float(where.y()));
    input::MoveWindow(id_, float(where.x()), float(where.y()), serial_);
}

void QtWindowFrame::StateChanged()
{
    if (!(window_.windowState() & Qt::WindowMaximized))
        return;
    // The kit decides the frame, and a notice that repeats only zooms again to the same frame.
    LeaveMaximized();
    input::PressZoomBox(id_);
}

} // namespace kit
