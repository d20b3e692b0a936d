/*
 * Holds a 2D point, also used as a size, as two CCoord values; the mutating operations change it
 * in place and return *this, so calls chain, as in p.offset(1, 2).makeIntegral().
 */
#pragma once
#include "platform/vstgui/vstguibase.h"

#include <cmath>

namespace VSTGUI {

struct CPoint {
    constexpr CPoint(CCoord x = 0, CCoord y = 0) : x(x), y(y) {}

    // Reassigns both coordinates in one call, e.g. p(3, 4) leaves x 3 and y 4.
    CPoint& operator()(CCoord nx, CCoord ny)
    {
        x = nx;
        y = ny;
        return *this;
    }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
    CPoint operator-() const { return {-x, -y}; }
    CPoint& operator+=(const CPoint& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    CPoint& operator-=(const CPoint& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& offset(const CPoint& p) { return offset(p.x, p.y); }
    // Subtracts p, undoing an offset(p).
    CPoint& offsetInverse(const CPoint& p) { return offset(-p.x, -p.y); }
    // Rounds half up: 2.5 becomes 3 and -2.5 becomes -2, since floor(-2.0) is -2.
    CPoint& makeIntegral()
    {
        x = std::floor(x + 0.5);
        y = std::floor(y + 0.5);
        return *this;
    }

    CCoord x;
    CCoord y;
};

} // namespace VSTGUI
