#pragma once
// Kit frames as Qt geometry: the kit's coordinates are whole pixels once rounded.

#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Rect.h"

namespace kit {

inline QRect ToQt(const BRect& rect)
{
    return QRect(int(std::lround(rect.left)), int(std::lround(rect.top)), int(std::lround(rect.Width())),
        int(std::lround(rect.Height())));
}

// A size limit as Qt takes it: the kit's "no limit" is far beyond what Qt can hold.
inline int ToSize(float size)
{
    return int(std::clamp(std::lround(size), 0L, long(QWIDGETSIZE_MAX)));
}

} // namespace kit
