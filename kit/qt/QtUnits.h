#pragma once
// The kit's units as Qt's pixels. The kit lays windows out in units, with fixed heights for
// controls that follow their font (kit/interface/Metrics.h). At the standard font, whose lines are
// kStandardLineHeight pixels high (Qt's default 9-point sans serif at 96 dpi), a unit is a
// pixel. At a larger font a unit is as many pixels as its lines are taller than that, or more
// where the style draws a control taller than its kit height would give it, so a window and
// everything in it grow in proportion, and every size, limit and zoom of the kit holds in
// units. A unit is never less than a pixel: at a smaller font the layout stays as it is.

#include <QRect>

#include "kit/interface/Rect.h"

class QFont;

namespace kit {

class QtUnits {
public:
    static constexpr int kStandardLineHeight = 14;

    QtUnits() = default; // a unit is a pixel
    explicit QtUnits(float pixelsPerUnit);
    // Units for the application's fonts and style, as its widgets of each kind will draw.
    static QtUnits ForApplication();

    float PixelsPerUnit() const { return scale_; }
    bool operator==(const QtUnits& other) const { return scale_ == other.scale_; }
    bool operator!=(const QtUnits& other) const { return !(*this == other); }

    // A frame in window coordinates. Its edges are rounded each on its own, so frames that
    // touch in units touch in pixels.
    QRect Frame(const BRect& frame) const;
    // A coordinate in a window, as Frame rounds it.
    int Coordinate(float units) const;
    // A window's client area on screen: the screen is in pixels whatever the font, so only
    // its size is scaled.
    QRect OnScreen(const BRect& frame) const;
    // A length or a size limit, held to what Qt can take (the kit's "no limit" is far beyond it).
    int Pixels(float length) const;
    float Units(int pixels) const { return float(pixels) / scale_; }

private:
    float scale_ = 1;
};

} // namespace kit
