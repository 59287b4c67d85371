#include "QtWindowFrame.h"

#include <QWidget>
#include <cmath>

#include "DisplayInput.h"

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
    fixed_ = state.flags & B_NOT_RESIZABLE;
    if (fixed_) {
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
    if (fixed_) {
        window_.setFixedSize(units_.Pixels(minWidth_), units_.Pixels(minHeight_));
        return;
    }
    window_.setMinimumSize(units_.Pixels(minWidth_), units_.Pixels(minHeight_));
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
    window_.setGeometry(units_.OnScreen(shown_));
}

void QtWindowFrame::SetUnits(const QtUnits& units)
{
    if (units == units_)
        return;
    units_ = units;
    ShowLimits();
    if (applied_)
        window_.setGeometry(units_.OnScreen(shown_));
}

void QtWindowFrame::Resized()
{
    if (Maximized())
        return;
    const int width = window_.width(), height = window_.height();
    if (width == units_.Pixels(shown_.Width()) && height == units_.Pixels(shown_.Height()))
        return;
    shown_.right = shown_.left + units_.Units(width);
    shown_.bottom = shown_.top + units_.Units(height);
    input::ResizeWindow(id_, units_.Units(width), units_.Units(height), serial_);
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
