/*
 * Weighs a colour's linearised channels into one luminance, and compares two of these to choose
 * text that can be read on a backdrop.
 */
#include "kit/qt/QtContrast.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    // Alpha is left out: a translucent colour counts as opaque.
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // Lighter over darker, so the arguments' order doesn't matter: black and white give 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& backdrop, const QColor& preferred)
{
    if (ContrastRatio(preferred, backdrop) >= kReadableContrast)
        return preferred;
    const QColor black(Qt::black), white(Qt::white);
    return ContrastRatio(black, backdrop) >= ContrastRatio(white, backdrop) ? black : white;
}

} // namespace kit
