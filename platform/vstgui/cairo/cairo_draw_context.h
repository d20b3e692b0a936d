/*
 * Implements the draw-context primitives once on a cairo context, as a template over its base
 * class, so the window or image context and the offscreen context share the same drawing code.
 * Each primitive overrides the base, and private helpers set the source colour, set up strokes,
 * add paths and finish shapes. The only state the class adds is the cairo pointer and a flag that
 * state changes set.
 */
#pragma once
// The cairo draw device: CDrawContext primitives on a cairo surface.
#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/coffscreencontext.h"

#include <cairo.h>

namespace VSTGUI {

// Base supplies the draw-context interface; CDrawContext and COffscreenContext are the two bases
// used below.
template <class Base>
class CairoContextImpl : public Base {
public:
    template <class... BaseArgs>
    explicit CairoContextImpl(cairo_surface_t* surface, BaseArgs&&... args);
    ~CairoContextImpl() noexcept override;

    void drawLine(const CPoint& start, const CPoint& end) override;
    void drawPolygon(const CDrawContext::PointList& list, const CDrawStyle drawStyle = kDrawStroked) override;
    void drawRect(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked) override;
    void drawArc(const CRect& rect, const float startAngle1, const float endAngle2,
                 const CDrawStyle drawStyle = kDrawStroked) override;
    void drawEllipse(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked) override;
    void drawPoint(const CPoint& point, const CColor& color) override;
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0),
                    float alpha = 1.f) override;
    void fillRectWithBitmap(CBitmap* bitmap, const CRect& srcRect, const CRect& dstRect, float alpha) override;
    void clearRect(const CRect& rect) override;
    void drawGraphicsPath(CGraphicsPath* path, CDrawContext::PathDrawMode mode = CDrawContext::kPathFilled,
                          CGraphicsTransform* transformation = nullptr) override;
    void fillLinearGradient(CGraphicsPath* path, const CColor& start, const CColor& end, const CPoint& startPoint,
                            const CPoint& endPoint, bool evenOdd = false) override;
    using CDrawContext::drawString;
    void drawString(UTF8StringPtr string, const CPoint& point, bool antialias = true) override;
    void endDraw() override;

    // Gives out the context's own cairo pointer without handing over ownership.
    cairo_t* cairo() const { return cr_; }

protected:
    // Any change to the base's drawing state only marks the flag here; no cairo call is made at
    // this point.
    void onStateChanged() override { clip_dirty_ = true; }

private:
    void prepare();
    void setSourceColor(const CColor& c);
    void setupStroke();
    void addPath(const CGraphicsPath& path);
    void finishShape(CDrawStyle style);

    cairo_t* cr_;
    // Starts true, so it is already set before the first onStateChanged call.
    bool clip_dirty_ = true;
};

// A context drawing into a window's or image's cairo surface; surfaceRect in
// logical units, scaleFactor pixels per unit.
class CairoDrawContext : public CairoContextImpl<CDrawContext> {
public:
    // The scale factor defaults to 1, so logical units and pixels then coincide.
    CairoDrawContext(cairo_surface_t* surface, const CRect& surfaceRect, double scaleFactor = 1.);
};

// The offscreen context: draws into its bitmap's cairo surface.
class CairoOffscreenContext : public CairoContextImpl<COffscreenContext> {
public:
    explicit CairoOffscreenContext(CBitmap* bitmap);
};

} // namespace VSTGUI
