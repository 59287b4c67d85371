#pragma once
// A QtWindow's place on screen: its frame and size limits from the kit's state, the frame a
// person gives it reported back, and the maximize button as the kit's zoom box. Every rule
// that makes maximize mean zoom is here. GUI thread only.

#include <QTimer>
#include <cstdint>

#include "kit/display/DisplayState.h"
#include "kit/qt/QtUnits.h"

class QWidget;

namespace kit {

// True where the window system holds a maximized or full-screen window to exactly the size it
// gives and ends a client that shows another (Wayland's xdg-shell): there no top-level of ours
// may hold Qt to a maximum size, which Qt would clamp that size to.
bool MaximizedSizeIsExact();

class QtWindowFrame {
public:
    QtWindowFrame(QWidget& window, int32 id);

    // Shows the frame in `units` from now on, at the size in units it has.
    void SetUnits(const QtUnits& units);
    // Takes the window's flags and size limits over.
    void ApplyLimits(const WindowState& state);
    // Takes the frame over when the program changed it (its serial grew).
    void ApplyFrame(const WindowState& state);
    // The window's events: a size or position a person gave is reported to the kit, a
    // maximize becomes a press of the zoom box.
    void Resized();
    void Moved();
    void StateChanged();
    // Each frame the program gives is fitted to the screen, the first before the window
    // manager has framed the window; once its frame is known the window is fitted again, once.
    void FitFramed();

private:
    bool Maximized() const;
    // True while the window's frame is the window manager's, never the person's: while it is
    // maximized (or full screen), and after the maximize button until the window manager has
    // been quiet a while. Meanwhile the kit's frame is put back over what it gives: its
    // maximized size can arrive after the zoom, and its restore of the size before it too.
    bool ManagersFrame();
    void PutBack();
    void Settled();
    void LeaveMaximized();
    void ShowLimits();
    // Sets the window's geometry; where the maximized size is exact, once the window system
    // has confirmed the window is no longer maximized (until then any other size ends us).
    void Show(const QRect& frame);
    // `frame` moved, then cut as far as the window's minimum size allows, so that with the
    // window manager's frame around it it lies on its screen's available area: a large font at
    // a scale factor makes a window larger than the screen at the place the program gave.
    QRect OnAvailableArea(QRect frame) const;
    // Where the kit's frame is shown: on the available area.
    QRect Placed() const;

    QWidget& window_;
    const int32 id_;
    QtUnits units_;
    float minWidth_ = 0, maxWidth_ = 0, minHeight_ = 0, maxHeight_ = 0; // in units
    // The frame as this display last took it over or reported it: its position on screen in
    // pixels, its size in units.
    BRect shown_;
    std::uint64_t serial_ = 0;
    bool applied_ = false;
    bool framedFit_ = false;
    const bool exact_ = MaximizedSizeIsExact();
    bool maximizedShown_ = false; // a frame of the compositor's maximized size has been shown
    bool leaving_ = false; // asked to leave the maximized state, which the compositor has to confirm
    bool held_ = false; // a geometry waits for that
    bool zooming_ = false; // the maximize button was pressed and the window manager is at it
    int putBacks_ = 0; // of the kit's frame during this zoom
    QTimer settle_;
};

} // namespace kit
