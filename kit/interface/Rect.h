/*
 * Plain values compared field by field, floats exactly. Rectangles store edges and derive their
 * size from them, so a move must shift opposite edges together.
 */
#pragma once
// Points, rectangles and colours in window or view coordinates, in pixels.

#include <cstdint>

struct BPoint {
    float x = 0;
    float y = 0;
    constexpr BPoint() = default;
    constexpr BPoint(float x, float y)
        : x(x)
        , y(y)
    {
    }
    bool operator==(const BPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const BPoint& o) const { return !(*this == o); }
};

// A rectangle by its edges. Width() and Height() are right − left and bottom − top:
// the window frame (200, 200, 500, 351) is 300 by 151.
struct BRect {
    float left = 0;
    float top = 0;
    // A default rectangle has a width and height of -1, so IsValid() is false until it is given
    // edges.
    float right = -1;
    float bottom = -1;

    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b)
        : left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    BPoint LeftTop() const { return { left, top }; }
    // Equal edges pass: a rectangle of no width or height is valid.
    bool IsValid() const { return left <= right && top <= bottom; }
    // All four edges are inside: (0, 0, 10, 10) contains the point (10, 10).
    bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }

    void OffsetBy(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Keeps the size: (10, 10, 30, 20) moved to (0, 5) becomes (0, 5, 20, 15).
    void OffsetTo(float x, float y) { OffsetBy(x - left, y - top); }
    BRect OffsetByCopy(float dx, float dy) const
    {
        BRect r = *this;
        r.OffsetBy(dx, dy);
        return r;
    }

    bool operator==(const BRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const BRect& o) const { return !(*this == o); }
};

struct rgb_color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool operator==(const rgb_color& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
};
