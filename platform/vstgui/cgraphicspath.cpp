/*
 * Stores a vector path as a flat list of elements and derives a bounding box from it. Each add
 * method appends one element in call order, and beginSubpath and closeSubpath mark where subpaths
 * start and end, so the order of calls is the drawing order. addRoundRect builds a subpath from
 * four arcs, and addPath copies another path's elements with an optional transform. getBoundingBox
 * scans every element's stored points; drawing happens elsewhere, through elements().
 */
#include "platform/vstgui/cgraphicspath.h"

#include <algorithm>
#include <limits>

namespace VSTGUI {

void CGraphicsPath::addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise)
{
    // Value-initialising the element zeroes the fields an arc does not use, so addPath can
    // transform them without reading garbage.
    Element e{};
    e.type = ElementType::kArc;
    e.rect = rect;
    e.start_angle = startAngle;
    e.end_angle = endAngle;
    e.clockwise = clockwise;
    elements_.push_back(e);
}

void CGraphicsPath::addEllipse(const CRect& rect)
{
    Element e{};
    e.type = ElementType::kEllipse;
    e.rect = rect;
    elements_.push_back(e);
}

void CGraphicsPath::addRect(const CRect& rect)
{
    Element e{};
    e.type = ElementType::kRect;
    e.rect = rect;
    elements_.push_back(e);
}

// Four quarter arcs joined by the edges; a radius larger than half a side is
// reduced so the corners meet.
void CGraphicsPath::addRoundRect(const CRect& size, CCoord radius)
{
    // Normalising first means a rect given with left > right or top > bottom still yields positive
    // width and height for the radius clamp.
    CRect r(size);
    r.normalize();
    // Radius 20 on an 80x30 rect is clamped to 15, so the two vertical arcs meet with no straight
    // side between them.
    radius = std::min({radius, r.getWidth() / 2., r.getHeight() / 2.});
    // A zero or negative radius, or an empty rect, falls back to a plain rect element with no
    // subpath markers.
    if (radius <= 0) {
        addRect(r);
        return;
    }
    // The subpath starts where the top edge meets the top-right corner arc, and the corners are
    // then added top-right, bottom-right, bottom-left, top-left.
    beginSubpath(CPoint(r.right - radius, r.top));
    addArc(CRect(r.right - 2 * radius, r.top, r.right, r.top + 2 * radius), 270., 360., true);
    addArc(CRect(r.right - 2 * radius, r.bottom - 2 * radius, r.right, r.bottom), 0., 90., true);
    addArc(CRect(r.left, r.bottom - 2 * radius, r.left + 2 * radius, r.bottom), 90., 180., true);
    addArc(CRect(r.left, r.top, r.left + 2 * radius, r.top + 2 * radius), 180., 270., true);
    closeSubpath();
}

void CGraphicsPath::addLine(const CPoint& to)
{
    Element e{};
    e.type = ElementType::kLine;
    e.point = to;
    elements_.push_back(e);
}

void CGraphicsPath::addBezierCurve(const CPoint& control1, const CPoint& control2, const CPoint& end)
{
    Element e{};
    e.type = ElementType::kBezierCurve;
    e.control1 = control1;
    e.control2 = control2;
    e.point = end;
    elements_.push_back(e);
}

void CGraphicsPath::beginSubpath(const CPoint& start)
{
    Element e{};
    e.type = ElementType::kBeginSubpath;
    e.point = start;
    elements_.push_back(e);
}

void CGraphicsPath::closeSubpath()
{
    Element e{};
    e.type = ElementType::kCloseSubpath;
    elements_.push_back(e);
}

void CGraphicsPath::addPath(const CGraphicsPath& path, CGraphicsTransform* t)
{
    // The loop takes each element by value, so transforming it leaves the source path unchanged;
    // addPath with the path itself as source would push into the vector it is reading.
    for (Element e : path.elements_) {
        if (t) {
            // Every point field is transformed whatever the element type, while the arc angles and
            // the clockwise flag are copied unchanged.
            e.rect = t->transform(e.rect);
            e.point = t->transform(e.point);
            e.control1 = t->transform(e.control1);
            e.control2 = t->transform(e.control2);
        }
        elements_.push_back(e);
    }
}

CRect CGraphicsPath::getBoundingBox() const
{
    // The box starts inverted at plus and minus infinity so that the first point added sets all
    // four edges.
    constexpr double inf = std::numeric_limits<double>::infinity();
    CRect box(inf, inf, -inf, -inf);
    auto add = [&](const CPoint& p) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    };
    for (const auto& e : elements_) {
        switch (e.type) {
        // Arcs count their whole bounding rect, not just the swept part; curves count both control
        // points, so the box can be larger than the drawn shape.
        case ElementType::kArc:
        case ElementType::kEllipse:
        case ElementType::kRect:
            add(e.rect.getTopLeft());
            add(e.rect.getBottomRight());
            break;
        case ElementType::kBezierCurve:
            add(e.control1);
            add(e.control2);
            add(e.point);
            break;
        case ElementType::kLine:
        case ElementType::kBeginSubpath:
            add(e.point);
            break;
        case ElementType::kCloseSubpath:
            break;
        }
    }
    // An empty path, or one holding only close markers, leaves the box inverted and returns an
    // empty rect; a begin at (2,8) and a line to (10,5) return (2,5,10,8).
    if (box.left > box.right)
        return CRect();
    return box;
}

} // namespace VSTGUI
