/*
 * Implements drawing on cairo for both on-screen and offscreen contexts with one template over the
 * base context class, instantiated for CDrawContext and COffscreenContext. Each drawing call first
 * runs prepare, which rebuilds cairo's clip only when clip_dirty_ is set and always reloads the
 * matrix, antialias mode and an empty path. Shapes are then built in the context's units and
 * finished by finishShape or by an explicit fill or stroke. Bitmaps are drawn only when their
 * platform bitmap is a CairoBitmap, and uniform reductions below three quarters use its cached
 * resampled copies. Text uses CairoFont faces with font options shared by all contexts.
 */
#include "platform/vstgui/cairo/cairo_draw_context.h"

#include "platform/vstgui/cairo/cairo_bitmap.h"
#include "platform/vstgui/cairo/cairo_font.h"

#include <cmath>
#include <numbers>

namespace VSTGUI {

namespace {

// Both option sets are built once, on the first call, and kept for the life of the process.
// Hinting is off so glyph metrics scale without snapping. sharp is a copy of smooth that differs
// only in having antialiasing off.
cairo_font_options_t* text_options(bool antialias)
{
    static cairo_font_options_t* smooth = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    static cairo_font_options_t* sharp = [] {
        cairo_font_options_t* o = cairo_font_options_copy(smooth);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
        return o;
    }();
    return antialias ? smooth : sharp;
}

// Null for a null bitmap or for a platform bitmap of another kind, so every caller checks the
// result before use.
CairoBitmap* cairo_bitmap_of(CBitmap* bitmap)
{
    return bitmap ? dynamic_cast<CairoBitmap*>(bitmap->getPlatformBitmap()) : nullptr;
}

} // namespace

// cairo_create takes its own reference to the target surface, which the context releases when cr_
// is destroyed.
template <class Base>
template <class... BaseArgs>
CairoContextImpl<Base>::CairoContextImpl(cairo_surface_t* surface, BaseArgs&&... args)
    : Base(std::forward<BaseArgs>(args)...), cr_(cairo_create(surface))
{
}

template <class Base>
CairoContextImpl<Base>::~CairoContextImpl() noexcept
{
    cairo_destroy(cr_);
}

template <class Base>
void CairoContextImpl<Base>::endDraw()
{
    // Flushes so the surface's memory holds everything drawn before anything reads it.
    cairo_surface_flush(cairo_get_target(cr_));
}

// Brings cairo's clip, matrix and antialiasing in line with the context's state.
template <class Base>
void CairoContextImpl<Base>::prepare()
{
    // The clip is set under an identity matrix scaled only by the scale factor, so clipRect is in
    // context units without the current transform. The matrix is then rebuilt from the context's
    // transform with every term multiplied by sf: at sf 2, a dx of 10 becomes a device offset of
    // 20. new_path discards any path left over from an earlier call.
    const double sf = this->getScaleFactor();
    if (clip_dirty_) {
        cairo_reset_clip(cr_);
        cairo_identity_matrix(cr_);
        cairo_scale(cr_, sf, sf);
        const CRect& c = this->current().clipRect;
        cairo_rectangle(cr_, c.left, c.top, c.getWidth(), c.getHeight());
        cairo_clip(cr_);
        clip_dirty_ = false;
    }
    const CGraphicsTransform& t = this->getCurrentTransform();
    cairo_matrix_t m;
    // cairo_matrix_init takes xx, yx, xy, yy, x0, y0, which is why m21 comes before m12.
    cairo_matrix_init(&m, t.m11 * sf, t.m21 * sf, t.m12 * sf, t.m22 * sf, t.dx * sf, t.dy * sf);
    cairo_set_matrix(cr_, &m);
    cairo_set_antialias(cr_, this->getDrawMode().antiAliased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr_);
}

template <class Base>
void CairoContextImpl<Base>::setSourceColor(const CColor& c)
{
    // The colour's alpha is multiplied by the global alpha: alpha 255 at a global alpha of 0.5
    // paints at 0.5.
    cairo_set_source_rgba(cr_, c.red / 255., c.green / 255., c.blue / 255.,
                          c.alpha / 255. * this->getGlobalAlpha());
}

template <class Base>
void CairoContextImpl<Base>::setupStroke()
{
    const CLineStyle& ls = this->getLineStyle();
    cairo_set_line_width(cr_, this->getLineWidth());
    // The arrays are indexed directly by getLineCap() and getLineJoin(), so their order has to
    // follow the values of those enums.
    static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
    cairo_set_line_cap(cr_, caps[ls.getLineCap()]);
    cairo_set_line_join(cr_, joins[ls.getLineJoin()]);
    const auto& dashes = ls.getDashLengths();
    if (dashes.empty()) {
        cairo_set_dash(cr_, nullptr, 0, 0);
    } else {
        // Dash lengths are multiples of the line width.
        std::vector<double> d(dashes.size());
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = dashes[i] * this->getLineWidth();
        cairo_set_dash(cr_, d.data(), static_cast<int>(d.size()), ls.getDashPhase());
    }
    // The frame colour is set last, so it is the source when the caller strokes.
    setSourceColor(this->getFrameColor());
}

template <class Base>
void CairoContextImpl<Base>::finishShape(CDrawStyle style)
{
    // For filled-and-stroked shapes, fill_preserve keeps the path so the same outline is stroked
    // afterwards.
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        setSourceColor(this->getFillColor());
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cr_);
        else
            cairo_fill(cr_);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        setupStroke();
        cairo_stroke(cr_);
    }
}

template <class Base>
void CairoContextImpl<Base>::drawLine(const CPoint& start, const CPoint& end)
{
    prepare();
    // Both ends are aligned for stroking, so the line can fall on pixel centres.
    CPoint a = this->alignPoint(start, true), b = this->alignPoint(end, true);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    setupStroke();
    cairo_stroke(cr_);
}

template <class Base>
void CairoContextImpl<Base>::drawPolygon(const CDrawContext::PointList& list, const CDrawStyle drawStyle)
{
    if (list.empty())
        return;
    prepare();
    // Points are aligned for stroking only when the polygon is only stroked. The path is closed
    // only when it is filled.
    bool stroke = drawStyle == kDrawStroked;
    CPoint p = this->alignPoint(list[0], stroke);
    cairo_move_to(cr_, p.x, p.y);
    for (std::size_t i = 1; i < list.size(); ++i) {
        p = this->alignPoint(list[i], stroke);
        cairo_line_to(cr_, p.x, p.y);
    }
    if (drawStyle != kDrawStroked)
        cairo_close_path(cr_);
    finishShape(drawStyle);
}

template <class Base>
void CairoContextImpl<Base>::drawRect(const CRect& rect, const CDrawStyle drawStyle)
{
    prepare();
    // normalize makes the width and height non-negative before alignment.
    CRect r(rect);
    r.normalize();
    if (drawStyle == kDrawStroked) {
        r = this->alignRect(r, true);
        cairo_rectangle(cr_, r.left, r.top, r.getWidth(), r.getHeight());
        finishShape(drawStyle);
        return;
    }
    r = this->alignRect(r, false);
    cairo_rectangle(cr_, r.left, r.top, r.getWidth(), r.getHeight());
    if (drawStyle == kDrawFilledAndStroked) {
        setSourceColor(this->getFillColor());
        cairo_fill(cr_);
        // The outline gets its own rectangle aligned for stroking, so the fill and the stroke can
        // sit on different pixel grids.
        r = this->alignRect(rect, true);
        cairo_rectangle(cr_, r.left, r.top, r.getWidth(), r.getHeight());
        setupStroke();
        cairo_stroke(cr_);
        return;
    }
    finishShape(drawStyle);
}

template <class Base>
void CairoContextImpl<Base>::drawArc(const CRect& rect, const float startAngle, const float endAngle,
                                     const CDrawStyle drawStyle)
{
    prepare();
    // The arc is drawn as a unit circle scaled into the rectangle, with angles turned from degrees
    // into radians. For a fill, starting at the centre and closing the path makes a pie slice.
    CRect r = this->alignRect(rect, drawStyle == kDrawStroked);
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    cairo_save(cr_);
    CPoint c = r.getCenter();
    cairo_translate(cr_, c.x, c.y);
    cairo_scale(cr_, r.getWidth() / 2., r.getHeight() / 2.);
    const double k = std::numbers::pi / 180.;
    if (drawStyle != kDrawStroked)
        cairo_move_to(cr_, 0, 0);
    cairo_arc(cr_, 0, 0, 1, startAngle * k, endAngle * k);
    if (drawStyle != kDrawStroked)
        cairo_close_path(cr_);
    // Restoring before finishShape puts the path into the context's plain matrix, so the stroke
    // width is not distorted by the ellipse's scaling.
    cairo_restore(cr_);
    finishShape(drawStyle);
}

template <class Base>
void CairoContextImpl<Base>::drawEllipse(const CRect& rect, const CDrawStyle drawStyle)
{
    prepare();
    CRect r = this->alignRect(rect, drawStyle == kDrawStroked);
    r.normalize();
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    cairo_save(cr_);
    CPoint c = r.getCenter();
    cairo_translate(cr_, c.x, c.y);
    cairo_scale(cr_, r.getWidth() / 2., r.getHeight() / 2.);
    // The same unit-circle scaling as drawArc, with a full turn. The restore before finishShape
    // keeps the pen round.
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr_);
    cairo_restore(cr_);
    finishShape(drawStyle);
}

template <class Base>
void CairoContextImpl<Base>::drawPoint(const CPoint& point, const CColor& color)
{
    prepare();
    CPoint p = this->alignPoint(point, false);
    const CGraphicsTransform& t = this->getCurrentTransform();
    // One device pixel in user units: at a scale factor of 2 and m11 of 1, the square is 0.5 units
    // wide. Only m11 is considered.
    double px = 1. / (std::fabs(t.m11) * this->getScaleFactor());
    cairo_rectangle(cr_, p.x, p.y, px, px);
    setSourceColor(color);
    cairo_fill(cr_);
}

template <class Base>
void CairoContextImpl<Base>::clearRect(const CRect& rect)
{
    prepare();
    CRect r = this->alignRect(rect, false);
    cairo_save(cr_);
    // CLEAR erases to transparent inside the clip. save and restore put the previous operator
    // back.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

template <class Base>
void CairoContextImpl<Base>::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    CairoBitmap* pb = cairo_bitmap_of(bitmap);
    if (!pb || dest.isEmpty())
        return;
    prepare();
    const double bs = pb->getScaleFactor();
    const CGraphicsTransform& t = this->getCurrentTransform();
    const double device_scale = this->getScaleFactor() * t.m11 / bs;
    // Only the bitmap's own area is painted, and its edge pixels reach its
    // edges: a magnified bitmap (a picture of one pixel fills the preview)
    // does not fade into what lies around it.
    CRect painted(dest.left - offset.x, dest.top - offset.y, dest.left - offset.x + pb->getSize().x / bs,
                  dest.top - offset.y + pb->getSize().y / bs);
    painted.bound(dest);
    if (painted.isEmpty())
        return;
    cairo_save(cr_);
    cairo_rectangle(cr_, painted.left, painted.top, painted.getWidth(), painted.getHeight());
    cairo_clip(cr_);
    cairo_translate(cr_, dest.left - offset.x, dest.top - offset.y);
    cairo_scale(cr_, 1. / bs, 1. / bs);
    // A clear reduction is drawn from a copy resampled once for that scale.
    cairo_surface_t* source = pb->surface();
    double source_scale = 1.;
    // The cache is used only for uniform scaling with no rotation or shear, and only below 0.75.
    // For example, a scale factor of 1 with m11 of 0.5 draws from a copy made at 0.5.
    if (device_scale < 0.75 && std::fabs(t.m11 - t.m22) < 1e-12 && t.m12 == 0 && t.m21 == 0) {
        if (cairo_surface_t* r = pb->resampled(device_scale)) {
            source = r;
            source_scale = device_scale;
            // The copy is already device_scale times smaller, so scaling back up by 1/device_scale
            // lands each of its pixels on one device pixel.
            cairo_scale(cr_, 1. / device_scale, 1. / device_scale);
        }
    }
    cairo_set_source_surface(cr_, source, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    // One source pixel on one device pixel needs no filtering.
    double ox = (dest.left - offset.x) * this->getScaleFactor() * t.m11 + t.dx * this->getScaleFactor();
    double oy = (dest.top - offset.y) * this->getScaleFactor() * t.m22 + t.dy * this->getScaleFactor();
    bool exact = std::fabs(device_scale / source_scale - 1.) < 1e-9 && std::fabs(ox - std::round(ox)) < 1e-6 &&
                 std::fabs(oy - std::round(oy)) < 1e-6;
    cairo_pattern_set_filter(pattern, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    double a = alpha * this->getGlobalAlpha();
    // Only alpha below 1 needs paint_with_alpha.
    if (a >= 1.)
        cairo_paint(cr_);
    else
        cairo_paint_with_alpha(cr_, a);
    cairo_restore(cr_);
}

// The source rectangle is given in units and turned into pixels by the bitmap scale: 0,0,10,10 at
// a scale of 2 becomes 0,0,20,20. It is made integral and bounded to the bitmap, and the resulting
// subsurface is tiled across dstRect with REPEAT and NEAREST. An empty result draws nothing.
template <class Base>
void CairoContextImpl<Base>::fillRectWithBitmap(CBitmap* bitmap, const CRect& srcRect, const CRect& dstRect,
                                                float alpha)
{
    CairoBitmap* pb = cairo_bitmap_of(bitmap);
    if (!pb || dstRect.isEmpty() || srcRect.isEmpty())
        return;
    const double bs = pb->getScaleFactor();
    CRect px(srcRect.left * bs, srcRect.top * bs, srcRect.right * bs, srcRect.bottom * bs);
    px.makeIntegral();
    px.bound(CRect(0, 0, pb->getSize().x, pb->getSize().y));
    if (px.isEmpty())
        return;
    prepare();
    // The subsurface shares the bitmap's pixels. It is destroyed only after cairo_restore has
    // released the pattern that used it.
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(pb->surface(), px.left, px.top, px.getWidth(), px.getHeight());
    cairo_save(cr_);
    cairo_rectangle(cr_, dstRect.left, dstRect.top, dstRect.getWidth(), dstRect.getHeight());
    cairo_clip(cr_);
    cairo_translate(cr_, dstRect.left, dstRect.top);
    cairo_scale(cr_, 1. / bs, 1. / bs);
    cairo_set_source_surface(cr_, part, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    double a = alpha * this->getGlobalAlpha();
    if (a >= 1.)
        cairo_paint(cr_);
    else
        cairo_paint_with_alpha(cr_, a);
    cairo_restore(cr_);
    cairo_surface_destroy(part);
}

// Adds elements to the current path in the current matrix, with angles given in degrees. Arcs and
// ellipses are unit circles scaled into their rectangles, and elements with an empty rectangle are
// skipped.
template <class Base>
void CairoContextImpl<Base>::addPath(const CGraphicsPath& path)
{
    const double k = std::numbers::pi / 180.;
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case CGraphicsPath::ElementType::kArc: {
            CRect r = e.rect;
            if (r.getWidth() <= 0 || r.getHeight() <= 0)
                break;
            cairo_save(cr_);
            CPoint c = r.getCenter();
            cairo_translate(cr_, c.x, c.y);
            cairo_scale(cr_, r.getWidth() / 2., r.getHeight() / 2.);
            // cairo_arc runs with increasing angle, which appears clockwise when y points down.
            if (e.clockwise)
                cairo_arc(cr_, 0, 0, 1, e.start_angle * k, e.end_angle * k);
            else
                cairo_arc_negative(cr_, 0, 0, 1, e.start_angle * k, e.end_angle * k);
            cairo_restore(cr_);
            break;
        }
        case CGraphicsPath::ElementType::kEllipse: {
            CRect r = e.rect;
            if (r.getWidth() <= 0 || r.getHeight() <= 0)
                break;
            // A new subpath keeps the ellipse from being joined by a line to the current point.
            cairo_new_sub_path(cr_);
            cairo_save(cr_);
            CPoint c = r.getCenter();
            cairo_translate(cr_, c.x, c.y);
            cairo_scale(cr_, r.getWidth() / 2., r.getHeight() / 2.);
            cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_restore(cr_);
            cairo_close_path(cr_);
            break;
        }
        case CGraphicsPath::ElementType::kRect:
            cairo_rectangle(cr_, e.rect.left, e.rect.top, e.rect.getWidth(), e.rect.getHeight());
            break;
        case CGraphicsPath::ElementType::kLine:
            cairo_line_to(cr_, e.point.x, e.point.y);
            break;
        case CGraphicsPath::ElementType::kBezierCurve:
            cairo_curve_to(cr_, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x, e.point.y);
            break;
        case CGraphicsPath::ElementType::kBeginSubpath:
            cairo_move_to(cr_, e.point.x, e.point.y);
            break;
        case CGraphicsPath::ElementType::kCloseSubpath:
            cairo_close_path(cr_);
            break;
        }
    }
}

// The path is built under save with the optional offset and transformation, then restored before
// stroking. cairo keeps the path in device space, so the line width stays in the context's units
// instead of being scaled by the path's transformation.
template <class Base>
void CairoContextImpl<Base>::drawGraphicsPath(CGraphicsPath* path, CDrawContext::PathDrawMode mode,
                                              CGraphicsTransform* transformation)
{
    if (!path)
        return;
    prepare();
    cairo_save(cr_);
    const bool stroke = mode == CDrawContext::kPathStroked;
    // A line width that rounds to an odd number of device pixels is shifted half a device pixel so
    // it covers whole pixels. At a scale factor of 2 and m11 of 1, the shift is 0.25 units.
    if (stroke && this->getDrawMode().integralMode() &&
        static_cast<long>(std::lround(this->deviceLineWidth())) % 2 == 1) {
        // Odd-width strokes on pixel centres, as for lines.
        const double px = 0.5 / (std::fabs(this->getCurrentTransform().m11) * this->getScaleFactor());
        cairo_translate(cr_, px, px);
    }
    if (transformation) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, transformation->m11, transformation->m21, transformation->m12, transformation->m22,
                          transformation->dx, transformation->dy);
        cairo_transform(cr_, &m);
    }
    addPath(*path);
    cairo_restore(cr_);
    if (stroke) {
        setupStroke();
        cairo_stroke(cr_);
    } else {
        cairo_set_fill_rule(cr_, mode == CDrawContext::kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                           : CAIRO_FILL_RULE_WINDING);
        setSourceColor(this->getFillColor());
        cairo_fill(cr_);
    }
}

template <class Base>
void CairoContextImpl<Base>::fillLinearGradient(CGraphicsPath* path, const CColor& start, const CColor& end,
                                                const CPoint& startPoint, const CPoint& endPoint, bool evenOdd)
{
    if (!path)
        return;
    // The gradient's points are in the same units as the path, because both use the matrix set by
    // prepare.
    prepare();
    addPath(*path);
    cairo_pattern_t* g = cairo_pattern_create_linear(startPoint.x, startPoint.y, endPoint.x, endPoint.y);
    const double ga = this->getGlobalAlpha();
    cairo_pattern_add_color_stop_rgba(g, 0, start.red / 255., start.green / 255., start.blue / 255.,
                                      start.alpha / 255. * ga);
    cairo_pattern_add_color_stop_rgba(g, 1, end.red / 255., end.green / 255., end.blue / 255., end.alpha / 255. * ga);
    cairo_set_source(cr_, g);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
    // cairo keeps its own reference while the pattern is the source, so releasing this one after
    // the fill is enough.
    cairo_pattern_destroy(g);
}

// point is where the baseline starts. The underline lies half the descent below it, and the
// strikethrough half the cap height above it. Both use the string's width and a line width of
// size/14 with a minimum of 1: size 28 gives 2. Both are drawn in one stroke, in the font colour
// still set as the source.
template <class Base>
void CairoContextImpl<Base>::drawString(UTF8StringPtr string, const CPoint& point, bool antialias)
{
    CFontRef font = this->getFont();
    if (!string || !*string || !font)
        return;
    auto* pf = dynamic_cast<CairoFont*>(font->getPlatformFont().get());
    if (!pf)
        return;
    prepare();
    cairo_set_font_face(cr_, pf->face());
    cairo_set_font_size(cr_, pf->size());
    cairo_set_font_options(cr_, text_options(antialias));
    setSourceColor(this->getFontColor());
    cairo_move_to(cr_, point.x, point.y);
    cairo_show_text(cr_, string);
    const std::int32_t style = font->getStyle();
    if (style & (kUnderlineFace | kStrikethroughFace)) {
        double w = pf->getStringWidth(string);
        cairo_set_line_width(cr_, std::max(1., pf->size() / 14.));
        if (style & kUnderlineFace) {
            cairo_move_to(cr_, point.x, point.y + pf->getDescent() / 2.);
            cairo_rel_line_to(cr_, w, 0);
        }
        if (style & kStrikethroughFace) {
            cairo_move_to(cr_, point.x, point.y - pf->getCapHeight() / 2.);
            cairo_rel_line_to(cr_, w, 0);
        }
        cairo_stroke(cr_);
    }
}

// The member definitions live in this file, so these explicit instantiations provide the code for
// both bases.
template class CairoContextImpl<CDrawContext>;
template class CairoContextImpl<COffscreenContext>;

CairoDrawContext::CairoDrawContext(cairo_surface_t* surface, const CRect& surfaceRect, double scaleFactor)
    : CairoContextImpl<CDrawContext>(surface, surfaceRect, scaleFactor)
{
}

// Requires a bitmap whose platform bitmap is a CairoBitmap, because the result of cairo_bitmap_of
// is dereferenced without a check.
CairoOffscreenContext::CairoOffscreenContext(CBitmap* bitmap)
    : CairoContextImpl<COffscreenContext>(cairo_bitmap_of(bitmap)->surface(), bitmap)
{
}

// Checks that precondition, returning null for a null or non-cairo bitmap.
SharedPointer<COffscreenContext> COffscreenContext::createForBitmap(CBitmap* bitmap)
{
    if (!cairo_bitmap_of(bitmap))
        return nullptr;
    return owned<COffscreenContext>(new CairoOffscreenContext(bitmap));
}

} // namespace VSTGUI
