/*
 * Stores a rectangle as four edge coordinates and offers chaining mutators, size and corner
 * queries, containment tests, intersection and union. Width and height are derived as right - left
 * and bottom - top, so nothing keeps the edges ordered except normalize; reversed edges give
 * negative sizes and count as empty.
 */
#pragma once
#include "platform/vstgui/cpoint.h"

#include <algorithm>

namespace VSTGUI {

// Left and top inside, right and bottom outside.
struct CRect {
    constexpr CRect(CCoord l = 0, CCoord t = 0, CCoord r = 0, CCoord b = 0)
        : left(l), top(t), right(r), bottom(b)
    {
    }
    // The second point is a size, not the far corner: origin (10, 20) and size (30, 40) give edges
    // 10, 20, 40, 60.
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    CRect& operator()(CCoord l, CCoord t, CCoord r, CCoord b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    // Moves only the right edge, so the left edge stays put; setHeight does the same with bottom.
    CRect& setWidth(CCoord w)
    {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h)
    {
        bottom = top + h;
        return *this;
    }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    CRect& setSize(const CPoint& s) { return setWidth(s.x).setHeight(s.y); }
    CPoint getTopLeft() const { return {left, top}; }
    CPoint getTopRight() const { return {right, top}; }
    CPoint getBottomLeft() const { return {left, bottom}; }
    CPoint getBottomRight() const { return {right, bottom}; }
    CPoint getCenter() const { return {left + getWidth() / 2., top + getHeight() / 2.}; }
    CRect& setTopLeft(const CPoint& p)
    {
        left = p.x;
        top = p.y;
        return *this;
    }

    CRect& offset(CCoord x, CCoord y)
    {
        left += x;
        right += x;
        top += y;
        bottom += y;
        return *this;
    }
    CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    CRect& offsetInverse(const CPoint& p) { return offset(-p.x, -p.y); }
    // Keeps the size by offsetting by the distance from the current top-left to (x, y).
    CRect& moveTo(CCoord x, CCoord y)
    {
        return offset(x - left, y - top);
    }
    CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }
    // Shrinks on both sides, so inset(2, 2) on a 10-wide rectangle leaves width 6; negative values
    // grow it, which is how extend works.
    CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    CRect& inset(const CPoint& p) { return inset(p.x, p.y); }
    CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }
    CRect& extend(const CPoint& p) { return extend(p.x, p.y); }
    // Moves the top-left to (0, 0) while keeping the size.
    CRect& originize() { return offset(-left, -top); }
    CRect& normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }
    // Each edge is rounded on its own, so the size can change: left 0.5 and right 1.4 both become
    // 1, giving width 0.
    CRect& makeIntegral()
    {
        left = std::floor(left + 0.5);
        top = std::floor(top + 0.5);
        right = std::floor(right + 0.5);
        bottom = std::floor(bottom + 0.5);
        return *this;
    }
    // Centres this rectangle inside r, keeping its size.
    CRect& centerInside(const CRect& r)
    {
        // Example: r = (0, 0, 100, 50) and a 20 by 10 rectangle give centre (50, 25) and a move to
        // (40, 20).
        CPoint c = r.getCenter();
        return moveTo(c.x - getWidth() / 2., c.y - getHeight() / 2.);
    }

    // Zero or negative width or height counts as empty.
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool pointInside(const CPoint& p) const
    {
        // Half-open test matching the edge rule: a point on the right or bottom edge is outside.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool rectInside(const CRect& r) const
    {
        // Shared edges still count as inside.
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    bool rectOverlap(const CRect& r) const
    {
        // Strict comparisons, so rectangles that only touch along an edge do not overlap.
        return right > r.left && left < r.right && bottom > r.top && top < r.bottom;
    }
    // Intersection; an empty result collapses to the nearest edge.
    CRect& bound(const CRect& r)
    {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::min(right, r.right);
        bottom = std::min(bottom, r.bottom);
        // Example: (0, 0, 10, 10) bounded by (20, 0, 30, 10) gets left 20 and right 10, so right
        // is raised to 20 and the width is 0.
        if (right < left)
            right = left;
        if (bottom < top)
            bottom = top;
        return *this;
    }
    CRect& unite(const CRect& r)
    {
        // An empty rectangle adopts r whole, and an empty r changes nothing, so empty rectangles
        // never stretch a union.
        if (isEmpty())
            return *this = r;
        if (r.isEmpty())
            return *this;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }

    CCoord left;
    CCoord top;
    CCoord right;
    CCoord bottom;
};

} // namespace VSTGUI
