#pragma once
// A QtWindow's place on screen: its frame and size limits from the kit's state, the frame a
// person gives it reported back, and the maximize button as the kit's zoom box. Every rule
// that makes maximize mean zoom is here. GUI thread only.

#include <cstdint>

#include "DisplayState.h"

class QWidget;

namespace kit {

class QtWindowFrame {
public:
    QtWindowFrame(QWidget& window, int32 id);

    // Takes the window's flags and size limits over.
    void ApplyLimits(const WindowState& state);
    // Takes the frame over when the program changed it (its serial grew).
    void ApplyFrame(const WindowState& state);
    // The window's events: a size or position a person gave is reported to the kit, a
    // maximize becomes a press of the zoom box.
    void Resized();
    void Moved();
    void StateChanged();

private:
    // A maximized (or full-screen) window is a zoom on its way: its size is the window
    // manager's, never the person's.
    bool Maximized() const;
    void LeaveMaximized();

    QWidget& window_;
    const int32 id_;
    BRect shown_; // the frame as this display last took it over or reported it
    std::uint64_t serial_ = 0;
    bool applied_ = false;
};

} // namespace kit
