#pragma once
// A vector path built from rectangles, rounded rectangles, ellipses, arcs,
// lines and curves; drawn by CDrawContext::drawGraphicsPath.
#include "platform/vstgui/crect.h"

#include <vector>

namespace VSTGUI {

// Affine transform: x' = m11 x + m12 y + dx, y' = m21 x + m22 y + dy.
struct CGraphicsTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    CGraphicsTransform& translate(double x, double y)
    {
        dx += x;
        dy += y;
        return *this;
    }
    CGraphicsTransform& scale(double x, double y)
    {
        m11 *= x;
        m12 *= x;
        dx *= x;
        m21 *= y;
        m22 *= y;
        dy *= y;
        return *this;
    }
    CPoint transform(const CPoint& p) const
    {
        return {p.x * m11 + p.y * m12 + dx, p.x * m21 + p.y * m22 + dy};
    }
    CRect transform(CRect r) const
    {
        CPoint a = transform(r.getTopLeft()), b = transform(r.getBottomRight());
        return CRect(a.x, a.y, b.x, b.y).normalize();
    }
    bool isInvariant() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
};

class CGraphicsPath : public CBaseObject {
public:
    enum class ElementType { kArc, kEllipse, kRect, kLine, kBezierCurve, kBeginSubpath, kCloseSubpath };
    struct Element {
        ElementType type;
        CRect rect;         // arc, ellipse, rect
        double start_angle; // arc, degrees, clockwise from the positive x axis
        double end_angle;
        bool clockwise;
        CPoint point;       // line, begin subpath, curve end
        CPoint control1;    // curve
        CPoint control2;
    };

    void addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise);
    void addEllipse(const CRect& rect);
    void addRect(const CRect& rect);
    void addRoundRect(const CRect& size, CCoord radius);
    void addLine(const CPoint& to);
    void addBezierCurve(const CPoint& control1, const CPoint& control2, const CPoint& end);
    void beginSubpath(const CPoint& start);
    void closeSubpath();
    void addPath(const CGraphicsPath& path, CGraphicsTransform* transformation = nullptr);
    CRect getBoundingBox() const;

    const std::vector<Element>& elements() const { return elements_; }

private:
    std::vector<Element> elements_;
};

} // namespace VSTGUI
