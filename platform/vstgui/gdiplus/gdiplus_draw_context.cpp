/*
 * Draws shapes, text and bitmaps through a GDI+ Graphics object that targets either a GDI+ bitmap
 * or a device context. One template serves both the on-screen context and the offscreen context,
 * which draws into a GdiplusBitmap. Every drawing call first runs prepare, which brings clip,
 * transform, pixel offset and smoothing up to date, and stops the call when no Graphics could be
 * made. Shapes are built as GDI+ paths and then filled or stroked. Colours pass through color so
 * that the global alpha applies.
 */
#include "platform/vstgui/gdiplus/gdiplus_draw_context.h"

#include "framework/string_utils.h"
#include "platform/vstgui/gdiplus/gdiplus_bitmap.h"
#include "platform/vstgui/gdiplus/gdiplus_font.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {

GdiplusBitmap* gdiplus_bitmap_of(CBitmap* bitmap)
{
    // Returns null both for a null bitmap and for one whose platform bitmap is not a
    // GdiplusBitmap.
    return bitmap ? dynamic_cast<GdiplusBitmap*>(bitmap->getPlatformBitmap()) : nullptr;
}

Gdiplus::RectF rect_f(const CRect& r)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top),
                          static_cast<Gdiplus::REAL>(r.getWidth()), static_cast<Gdiplus::REAL>(r.getHeight()));
}

Gdiplus::PointF point_f(const CPoint& p)
{
    return Gdiplus::PointF(static_cast<Gdiplus::REAL>(p.x), static_cast<Gdiplus::REAL>(p.y));
}

Gdiplus::Matrix* new_matrix(const CGraphicsTransform& t, double scale)
{
    // The scale multiplies all six entries, translation included: scale 2 and dx 10 give a matrix
    // that moves by 20 device pixels.
    auto f = [scale](double v) { return static_cast<Gdiplus::REAL>(v * scale); };
    // GDI+ rows are (m11 m12) (m21 m22) (dx dy) for x' = x m11 + y m21 + dx.
    return new Gdiplus::Matrix(f(t.m11), f(t.m21), f(t.m12), f(t.m22), f(t.dx), f(t.dy));
}

// The arc of the ellipse in r from startDegrees to endDegrees, clockwise on
// screen (the sweep made positive) or counter-clockwise (made negative).
void add_arc(Gdiplus::GraphicsPath& path, const CRect& r, double startDegrees, double endDegrees, bool clockwise)
{
    // From 350 to 10 degrees clockwise, -340 becomes a sweep of 20; counter-clockwise from 10 to
    // 350, 340 becomes -20. Equal angles give a sweep of zero.
    double sweep = endDegrees - startDegrees;
    if (clockwise) {
        while (sweep < 0)
            sweep += 360;
    } else {
        while (sweep > 0)
            sweep -= 360;
    }
    path.AddArc(rect_f(r), static_cast<Gdiplus::REAL>(startDegrees), static_cast<Gdiplus::REAL>(sweep));
}

CPoint arc_point(const CRect& r, double degrees)
{
    // Angles grow clockwise on screen because y points down, so 90 degrees is the middle of the
    // ellipse's bottom edge.
    const double a = degrees * 3.14159265358979323846 / 180.;
    const CPoint c = r.getCenter();
    return {c.x + std::cos(a) * r.getWidth() / 2., c.y + std::sin(a) * r.getHeight() / 2.};
}

void add_path(Gdiplus::GraphicsPath& out, const CGraphicsPath& path)
{
    // current and figure_start track the pen position and where the open figure began. Lines then
    // start from the last point, and a close returns to the figure's start.
    CPoint current, figure_start;
    bool has_current = false;
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case CGraphicsPath::ElementType::kArc:
            // Empty arcs and ellipses add nothing and leave the current point as it was.
            if (e.rect.getWidth() <= 0 || e.rect.getHeight() <= 0)
                break;
            if (!has_current)
                figure_start = arc_point(e.rect, e.start_angle);
            add_arc(out, e.rect, e.start_angle, e.end_angle, e.clockwise);
            current = arc_point(e.rect, e.end_angle);
            has_current = true;
            break;
        case CGraphicsPath::ElementType::kEllipse:
            if (e.rect.getWidth() <= 0 || e.rect.getHeight() <= 0)
                break;
            out.StartFigure();
            out.AddEllipse(rect_f(e.rect));
            out.CloseFigure();
            // After an ellipse no point is current, so a following line only records its own point
            // as the start.
            has_current = false;
            break;
        case CGraphicsPath::ElementType::kRect:
            out.StartFigure();
            out.AddRectangle(rect_f(e.rect));
            out.CloseFigure();
            current = figure_start = e.rect.getTopLeft();
            has_current = true;
            break;
        case CGraphicsPath::ElementType::kLine:
            if (has_current)
                out.AddLine(point_f(current), point_f(e.point));
            else
                figure_start = e.point;
            current = e.point;
            has_current = true;
            break;
        case CGraphicsPath::ElementType::kBezierCurve:
            if (!has_current)
                current = figure_start = e.control1;
            out.AddBezier(point_f(current), point_f(e.control1), point_f(e.control2), point_f(e.point));
            current = e.point;
            has_current = true;
            break;
        case CGraphicsPath::ElementType::kBeginSubpath:
            out.StartFigure();
            current = figure_start = e.point;
            has_current = true;
            break;
        case CGraphicsPath::ElementType::kCloseSubpath:
            out.CloseFigure();
            // has_current stays true, so the next segment starts where the closed figure began.
            current = figure_start;
            break;
        }
    }
}

} // namespace

template <class Base>
template <class... BaseArgs>
GdiplusContextImpl<Base>::GdiplusContextImpl(GdiplusTarget target, BaseArgs&&... args)
    : Base(std::forward<BaseArgs>(args)...)
{
    // Without a session or a usable Graphics, graphics_ stays null and every drawing call returns
    // at prepare.
    if (!session_.ok())
        return;
    // A bitmap target wins when both a bitmap and a device context are given.
    if (target.bitmap)
        graphics_.reset(Gdiplus::Graphics::FromImage(target.bitmap));
    else if (target.dc)
        graphics_.reset(Gdiplus::Graphics::FromHDC(target.dc));
    if (graphics_ && graphics_->GetLastStatus() != Gdiplus::Ok)
        graphics_.reset();
    if (graphics_) {
        graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        graphics_->SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
        graphics_->SetPageUnit(Gdiplus::UnitPixel);
    }
}

template <class Base>
GdiplusContextImpl<Base>::~GdiplusContextImpl() noexcept = default;

template <class Base>
void GdiplusContextImpl<Base>::endDraw()
{
    // Sync waits until GDI+ has finished its queued drawing, so the target holds the result once
    // drawing ends.
    if (graphics_)
        graphics_->Flush(Gdiplus::FlushIntentionSync);
}

// Brings the Graphics' clip, transform and smoothing in line with the
// context's state; false when there is nothing to draw on.
//
// Pixel centres sit at .5 as on the other draw devices: a rectangle from 10
// to 30 covers pixels 10 to 29, a one-pixel line at 10.5 covers row 10.
// GDI+ puts them on whole coordinates unless told otherwise, and its half
// pixel offset mode is not applied alike to pens and fills everywhere it
// runs: shapes and text are moved half a pixel up and left here instead.
// Images keep GDI+'s own half pixel offset, which places their samples.
template <class Base>
bool GdiplusContextImpl<Base>::prepare(bool image)
{
    if (!graphics_)
        return false;
    const double sf = this->getScaleFactor();
    if (clip_dirty_) {
        // The transform is cleared first because SetClip reads its rectangle in the current world
        // units. The clip therefore goes in as device pixels, the clip rect times the scale
        // factor.
        graphics_->ResetTransform();
        const CRect& c = this->current().clipRect;
        graphics_->SetClip(rect_f(CRect(c.left * sf, c.top * sf, c.right * sf, c.bottom * sf)));
        clip_dirty_ = false;
    }
    // The transform is rebuilt on every call, so changes to the context's transform between calls
    // take effect.
    std::unique_ptr<Gdiplus::Matrix> m(new_matrix(this->getCurrentTransform(), sf));
    if (!image)
        m->Translate(-0.5f, -0.5f, Gdiplus::MatrixOrderAppend);
    graphics_->SetTransform(m.get());
    graphics_->SetPixelOffsetMode(image ? Gdiplus::PixelOffsetModeHalf : Gdiplus::PixelOffsetModeNone);
    graphics_->SetSmoothingMode(this->getDrawMode().antiAliased() ? Gdiplus::SmoothingModeAntiAlias
                                                                  : Gdiplus::SmoothingModeNone);
    return true;
}

template <class Base>
Gdiplus::Color GdiplusContextImpl<Base>::color(const CColor& c) const
{
    // Colour alpha 200 with global alpha 0.5 gives 100.
    const double a = std::clamp(c.alpha * static_cast<double>(this->getGlobalAlpha()), 0., 255.);
    return Gdiplus::Color(static_cast<BYTE>(std::lround(a)), c.red, c.green, c.blue);
}

template <class Base>
std::unique_ptr<Gdiplus::Pen> GdiplusContextImpl<Base>::makePen() const
{
    auto pen = std::make_unique<Gdiplus::Pen>(color(this->getFrameColor()),
                                              static_cast<Gdiplus::REAL>(this->getLineWidth()));
    const CLineStyle& ls = this->getLineStyle();
    // Caps and joins are picked from these tables by using the line style's values as indices.
    static const Gdiplus::LineCap caps[] = {Gdiplus::LineCapFlat, Gdiplus::LineCapRound, Gdiplus::LineCapSquare};
    static const Gdiplus::LineJoin joins[] = {Gdiplus::LineJoinMiter, Gdiplus::LineJoinRound,
                                              Gdiplus::LineJoinBevel};
    // GDI+ has no square dash cap, so square dashes end flat.
    static const Gdiplus::DashCap dash_caps[] = {Gdiplus::DashCapFlat, Gdiplus::DashCapRound,
                                                 Gdiplus::DashCapFlat};
    pen->SetLineCap(caps[ls.getLineCap()], caps[ls.getLineCap()], dash_caps[ls.getLineCap()]);
    pen->SetLineJoin(joins[ls.getLineJoin()]);
    const auto& dashes = ls.getDashLengths();
    if (!dashes.empty()) {
        // Both sides count dash lengths in line widths.
        std::vector<Gdiplus::REAL> d;
        for (CCoord v : dashes)
            d.push_back(static_cast<Gdiplus::REAL>(std::max(v, 1e-3)));
        pen->SetDashPattern(d.data(), static_cast<INT>(d.size()));
        // The phase is in drawing units and becomes line widths: phase 6 at width 2 is an offset
        // of 3. A zero width gives no offset.
        pen->SetDashOffset(static_cast<Gdiplus::REAL>(
            this->getLineWidth() > 0 ? ls.getDashPhase() / this->getLineWidth() : 0.));
    }
    return pen;
}

template <class Base>
void GdiplusContextImpl<Base>::finishShape(const Gdiplus::GraphicsPath& shape, CDrawStyle style)
{
    // Fill comes before stroke, so the outline lies on top.
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        Gdiplus::SolidBrush brush(color(this->getFillColor()));
        graphics_->FillPath(&brush, &shape);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        auto pen = makePen();
        graphics_->DrawPath(pen.get(), &shape);
    }
}

template <class Base>
void GdiplusContextImpl<Base>::drawLine(const CPoint& start, const CPoint& end)
{
    if (!prepare())
        return;
    CPoint a = this->alignPoint(start, true), b = this->alignPoint(end, true);
    auto pen = makePen();
    graphics_->DrawLine(pen.get(), point_f(a), point_f(b));
}

template <class Base>
void GdiplusContextImpl<Base>::drawPolygon(const CDrawContext::PointList& list, const CDrawStyle drawStyle)
{
    if (list.empty() || !prepare())
        return;
    // Only a pure stroke leaves the figure open. A fill, with or without an outline, is closed
    // back to the first point.
    const bool stroke = drawStyle == kDrawStroked;
    std::vector<Gdiplus::PointF> points;
    points.reserve(list.size());
    for (const auto& p : list)
        points.push_back(point_f(this->alignPoint(p, stroke)));
    Gdiplus::GraphicsPath shape;
    shape.AddLines(points.data(), static_cast<INT>(points.size()));
    if (!stroke)
        shape.CloseFigure();
    finishShape(shape, drawStyle);
}

template <class Base>
void GdiplusContextImpl<Base>::drawRect(const CRect& rect, const CDrawStyle drawStyle)
{
    if (!prepare())
        return;
    CRect r(rect);
    // normalize turns a rectangle given with swapped edges the right way round.
    r.normalize();
    // Fill and frame are aligned separately: the fill as an area, the frame as a stroke.
    if (drawStyle != kDrawStroked) {
        CRect fill = this->alignRect(r, false);
        Gdiplus::SolidBrush brush(color(this->getFillColor()));
        graphics_->FillRectangle(&brush, rect_f(fill));
    }
    if (drawStyle != kDrawFilled) {
        CRect frame = this->alignRect(r, true);
        auto pen = makePen();
        graphics_->DrawRectangle(pen.get(), rect_f(frame));
    }
}

template <class Base>
void GdiplusContextImpl<Base>::drawArc(const CRect& rect, const float startAngle, const float endAngle,
                                       const CDrawStyle drawStyle)
{
    if (!prepare())
        return;
    CRect r = this->alignRect(rect, drawStyle == kDrawStroked);
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    Gdiplus::GraphicsPath shape;
    if (drawStyle != kDrawStroked) {
        // A filled arc is the pie from the centre.
        const CPoint c = r.getCenter();
        shape.AddLine(point_f(c), point_f(arc_point(r, startAngle)));
    }
    // The arc always runs clockwise from startAngle to endAngle.
    add_arc(shape, r, startAngle, endAngle, true);
    if (drawStyle != kDrawStroked)
        shape.CloseFigure();
    finishShape(shape, drawStyle);
}

template <class Base>
void GdiplusContextImpl<Base>::drawEllipse(const CRect& rect, const CDrawStyle drawStyle)
{
    if (!prepare())
        return;
    CRect r = this->alignRect(rect, drawStyle == kDrawStroked);
    r.normalize();
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    Gdiplus::GraphicsPath shape;
    shape.AddEllipse(rect_f(r));
    finishShape(shape, drawStyle);
}

template <class Base>
void GdiplusContextImpl<Base>::drawPoint(const CPoint& point, const CColor& c)
{
    if (!prepare())
        return;
    CPoint p = this->alignPoint(point, false);
    // One device pixel in drawing units: at scale 2 with m11 1 the point is 0.5 units square. The
    // x scale sets both sides.
    const double px = 1. / (std::fabs(this->getCurrentTransform().m11) * this->getScaleFactor());
    Gdiplus::SolidBrush brush(color(c));
    graphics_->FillRectangle(&brush, rect_f(CRect(p.x, p.y, p.x + px, p.y + px)));
}

template <class Base>
void GdiplusContextImpl<Base>::clearRect(const CRect& rect)
{
    if (!prepare())
        return;
    CRect r = this->alignRect(rect, false);
    Gdiplus::SolidBrush clear(Gdiplus::Color(0, 0, 0, 0));
    // Source-over would blend a transparent colour into no change at all. Source-copy writes the
    // zero pixels as they are, and blending is restored for later calls.
    graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    graphics_->FillRectangle(&clear, rect_f(r));
    graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}

template <class Base>
void GdiplusContextImpl<Base>::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    GdiplusBitmap* pb = gdiplus_bitmap_of(bitmap);
    // prepare(true) keeps GDI+'s own half pixel offset, which images need.
    if (!pb || dest.isEmpty() || !prepare(true))
        return;
    const double bs = pb->getScaleFactor();
    const double a = std::clamp(static_cast<double>(alpha) * this->getGlobalAlpha(), 0., 1.);
    if (a <= 0)
        return;
    // The part of the bitmap (pixels) that lands in dest.
    CRect src((offset.x) * bs, offset.y * bs, (offset.x + dest.getWidth()) * bs,
              (offset.y + dest.getHeight()) * bs);
    CRect to(dest);
    const CRect whole(0, 0, pb->getSize().x, pb->getSize().y);
    CRect inside(src);
    inside.bound(whole);
    if (inside.isEmpty())
        return;
    // Only what the bitmap holds is drawn: dest shrinks with its source.
    to.left += (inside.left - src.left) / bs;
    to.top += (inside.top - src.top) / bs;
    to.right -= (src.right - inside.right) / bs;
    to.bottom -= (src.bottom - inside.bottom) / bs;

    const CGraphicsTransform& t = this->getCurrentTransform();
    // This is device pixels per bitmap pixel along x: device scale 2, transform scale 1 and bitmap
    // scale 2 give 1.
    const double device_scale = this->getScaleFactor() * t.m11 / bs;
    const double ox = to.left * this->getScaleFactor() * t.m11 + t.dx * this->getScaleFactor();
    const double oy = to.top * this->getScaleFactor() * t.m22 + t.dy * this->getScaleFactor();
    // One source pixel on one device pixel needs no filtering.
    const bool exact = std::fabs(device_scale - 1.) < 1e-9 && std::fabs(ox - std::round(ox)) < 1e-6 &&
                       std::fabs(oy - std::round(oy)) < 1e-6;
    // Shrinking below 0.75 uses bicubic filtering; other scales use bilinear.
    graphics_->SetInterpolationMode(exact ? Gdiplus::InterpolationModeNearestNeighbor
                                  : device_scale < 0.75 ? Gdiplus::InterpolationModeHighQualityBicubic
                                                        : Gdiplus::InterpolationModeHighQualityBilinear);
    Gdiplus::ImageAttributes attributes;
    // Samples beyond the edge repeat the edge instead of fading into nothing.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    // The matrix leaves colour alone and multiplies alpha by a. At full opacity no matrix is set.
    if (a < 1.) {
        Gdiplus::ColorMatrix m = {{{1, 0, 0, 0, 0},
                                   {0, 1, 0, 0, 0},
                                   {0, 0, 1, 0, 0},
                                   {0, 0, 0, static_cast<Gdiplus::REAL>(a), 0},
                                   {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&m);
    }
    // The source rectangle is in bitmap pixels, as UnitPixel states.
    graphics_->DrawImage(pb->bitmap(), rect_f(to), static_cast<Gdiplus::REAL>(inside.left),
                         static_cast<Gdiplus::REAL>(inside.top), static_cast<Gdiplus::REAL>(inside.getWidth()),
                         static_cast<Gdiplus::REAL>(inside.getHeight()), Gdiplus::UnitPixel, &attributes);
}

template <class Base>
void GdiplusContextImpl<Base>::fillRectWithBitmap(CBitmap* bitmap, const CRect& srcRect, const CRect& dstRect,
                                                  float alpha)
{
    GdiplusBitmap* pb = gdiplus_bitmap_of(bitmap);
    if (!pb || dstRect.isEmpty() || srcRect.isEmpty())
        return;
    const double bs = pb->getScaleFactor();
    // The source moves to bitmap pixels, then to whole pixels, then within the bitmap's bounds. If
    // nothing remains, nothing is drawn.
    CRect px(srcRect.left * bs, srcRect.top * bs, srcRect.right * bs, srcRect.bottom * bs);
    px.makeIntegral();
    px.bound(CRect(0, 0, pb->getSize().x, pb->getSize().y));
    if (px.isEmpty() || !prepare(true))
        return;
    const double a = std::clamp(static_cast<double>(alpha) * this->getGlobalAlpha(), 0., 1.);
    if (a <= 0)
        return;
    Gdiplus::ImageAttributes attributes;
    // Tiling without flips, so the pattern repeats unchanged across dstRect.
    attributes.SetWrapMode(Gdiplus::WrapModeTile);
    if (a < 1.) {
        Gdiplus::ColorMatrix m = {{{1, 0, 0, 0, 0},
                                   {0, 1, 0, 0, 0},
                                   {0, 0, 1, 0, 0},
                                   {0, 0, 0, static_cast<Gdiplus::REAL>(a), 0},
                                   {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&m);
    }
    Gdiplus::TextureBrush brush(pb->bitmap(), rect_f(px), &attributes);
    if (brush.GetLastStatus() != Gdiplus::Ok)
        return;
    // The tile's origin at dstRect's top left, one bitmap pixel 1/bs units.
    brush.TranslateTransform(static_cast<Gdiplus::REAL>(dstRect.left), static_cast<Gdiplus::REAL>(dstRect.top));
    brush.ScaleTransform(static_cast<Gdiplus::REAL>(1. / bs), static_cast<Gdiplus::REAL>(1. / bs));
    // Nearest-neighbour takes whole source pixels, so scaled tiles are not blurred.
    graphics_->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics_->FillRectangle(&brush, rect_f(dstRect));
}

template <class Base>
void GdiplusContextImpl<Base>::drawGraphicsPath(CGraphicsPath* path, CDrawContext::PathDrawMode mode,
                                                CGraphicsTransform* transformation)
{
    if (!path || !prepare())
        return;
    // Even-odd maps to GDI+'s alternate fill; every other mode uses winding.
    Gdiplus::GraphicsPath shape(mode == CDrawContext::kPathFilledEvenOdd ? Gdiplus::FillModeAlternate
                                                                          : Gdiplus::FillModeWinding);
    add_path(shape, *path);
    const bool stroke = mode == CDrawContext::kPathStroked;
    CGraphicsTransform t = transformation ? *transformation : CGraphicsTransform();
    // At scale 1 and m11 1, a one-pixel stroke moves by 0.5 in x and y, onto pixel centres.
    if (stroke && this->getDrawMode().integralMode() &&
        static_cast<long>(std::lround(this->deviceLineWidth())) % 2 == 1) {
        // Odd-width strokes on pixel centres, as for lines.
        const double px = 0.5 / (std::fabs(this->getCurrentTransform().m11) * this->getScaleFactor());
        t.dx += px;
        t.dy += px;
    }
    if (!t.isInvariant()) {
        // Scale 1 here, because the path is moved in drawing units and the Graphics transform set
        // by prepare adds the scale factor.
        std::unique_ptr<Gdiplus::Matrix> m(new_matrix(t, 1.));
        shape.Transform(m.get());
    }
    if (stroke) {
        auto pen = makePen();
        graphics_->DrawPath(pen.get(), &shape);
    } else {
        Gdiplus::SolidBrush brush(color(this->getFillColor()));
        graphics_->FillPath(&brush, &shape);
    }
}

template <class Base>
void GdiplusContextImpl<Base>::fillLinearGradient(CGraphicsPath* path, const CColor& start, const CColor& end,
                                                  const CPoint& startPoint, const CPoint& endPoint, bool evenOdd)
{
    if (!path || !prepare())
        return;
    Gdiplus::GraphicsPath shape(evenOdd ? Gdiplus::FillModeAlternate : Gdiplus::FillModeWinding);
    add_path(shape, *path);
    const double vx = endPoint.x - startPoint.x, vy = endPoint.y - startPoint.y;
    const double len2 = vx * vx + vy * vy;
    // Start and end at the same point give no direction, so the shape is filled with the end
    // colour.
    if (len2 <= 0) {
        Gdiplus::SolidBrush brush(color(end));
        graphics_->FillPath(&brush, &shape);
        return;
    }
    // GDI+ repeats a linear gradient beyond its ends; the colours must stay
    // at their end values there. The brush spans the whole shape, with the
    // two colours held from the shape's edge to the asked points.
    Gdiplus::RectF bounds;
    shape.GetBounds(&bounds);
    // t0 and t1 start at 0 and 1, so the brush covers the asked points as well as the shape's
    // padded corners.
    double t0 = 0, t1 = 1;
    for (double x : {bounds.X - 1., bounds.X + bounds.Width + 1.})
        for (double y : {bounds.Y - 1., bounds.Y + bounds.Height + 1.}) {
            // Each corner of the bounds, padded by one unit, is projected onto the gradient axis:
            // start (0,0), end (10,0) and bounds from x 0 to 20 give t from -0.1 to 2.1.
            const double t = ((x - startPoint.x) * vx + (y - startPoint.y) * vy) / len2;
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
        }
    const CPoint from(startPoint.x + vx * t0, startPoint.y + vy * t0);
    const CPoint to(startPoint.x + vx * t1, startPoint.y + vy * t1);
    Gdiplus::LinearGradientBrush brush(point_f(from), point_f(to), color(start), color(end));
    const auto at = [t0, t1](double t) { return static_cast<Gdiplus::REAL>((t - t0) / (t1 - t0)); };
    Gdiplus::Color colors[] = {color(start), color(start), color(end), color(end)};
    // Continuing the example: positions 0, 0.045, 0.5 and 1, so the start colour holds up to
    // startPoint and the end colour holds from endPoint on.
    Gdiplus::REAL positions[] = {0, at(0), at(1), 1};
    brush.SetInterpolationColors(colors, positions, 4);
    // Flipped tiling keeps the colours from jumping back to the start colour at the brush's ends.
    brush.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    graphics_->FillPath(&brush, &shape);
}

template <class Base>
void GdiplusContextImpl<Base>::drawString(UTF8StringPtr string, const CPoint& point, bool antialias)
{
    CFontRef font = this->getFont();
    // Null or empty strings, and a missing font, draw nothing.
    if (!string || !*string || !font)
        return;
    auto* pf = dynamic_cast<GdiplusFont*>(font->getPlatformFont().get());
    if (!pf || !prepare())
        return;
    std::unique_ptr<Gdiplus::Font> gf = pf->makeFont();
    if (!gf)
        return;
    const std::wstring text = vx1::utf8_to_wide(string);
    graphics_->SetTextRenderingHint(antialias ? Gdiplus::TextRenderingHintAntiAlias
                                              : Gdiplus::TextRenderingHintSingleBitPerPixel);
    Gdiplus::SolidBrush brush(color(this->getFontColor()));
    // The typographic format drops GDI+'s extra padding around text. The added flags turn off
    // wrapping and make trailing spaces count.
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    // GDI+ places the line's top; the point is on the baseline.
    const CPoint origin(point.x, point.y - pf->getAscent());
    graphics_->DrawString(text.c_str(), static_cast<INT>(text.size()), gf.get(), point_f(origin), &format, &brush);
}

// The template's member definitions live in this file, so these two bases are the ones other files
// can use.
template class GdiplusContextImpl<CDrawContext>;
template class GdiplusContextImpl<COffscreenContext>;

GdiplusDrawContext::GdiplusDrawContext(Gdiplus::Bitmap* target, const CRect& surfaceRect, double scaleFactor)
    : GdiplusContextImpl<CDrawContext>(GdiplusTarget{target, nullptr}, surfaceRect, scaleFactor)
{
}

GdiplusDrawContext::GdiplusDrawContext(HDC dc, const CRect& surfaceRect, double scaleFactor)
    : GdiplusContextImpl<CDrawContext>(GdiplusTarget{nullptr, dc}, surfaceRect, scaleFactor)
{
}

// The bitmap must be backed by a GdiplusBitmap; createForBitmap checks this before it constructs
// the context.
GdiplusOffscreenContext::GdiplusOffscreenContext(CBitmap* bitmap)
    : GdiplusContextImpl<COffscreenContext>(GdiplusTarget{gdiplus_bitmap_of(bitmap)->bitmap(), nullptr}, bitmap)
{
}

SharedPointer<COffscreenContext> COffscreenContext::createForBitmap(CBitmap* bitmap)
{
    if (!gdiplus_bitmap_of(bitmap))
        return nullptr;
    return owned<COffscreenContext>(new GdiplusOffscreenContext(bitmap));
}

} // namespace VSTGUI
