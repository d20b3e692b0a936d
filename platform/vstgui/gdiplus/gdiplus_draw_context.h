#pragma once
// The GDI+ draw device: CDrawContext primitives on a Gdiplus::Graphics of a
// 32-bit premultiplied ARGB bitmap or of a device context.
#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/coffscreencontext.h"
#include "platform/vstgui/gdiplus/gdiplus_session.h"

#include <windows.h>

#include <gdiplus.h>

#include <memory>

namespace VSTGUI {

// What a context draws on: a PixelFormat32bppPARGB bitmap or a device context.
struct GdiplusTarget {
    Gdiplus::Bitmap* bitmap = nullptr;
    HDC dc = nullptr;
};

template <class Base>
class GdiplusContextImpl : public Base {
public:
    template <class... BaseArgs>
    explicit GdiplusContextImpl(GdiplusTarget target, BaseArgs&&... args);
    ~GdiplusContextImpl() noexcept override;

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

    // Null when GDI+ could not be started or the target refused a Graphics:
    // every primitive then draws nothing.
    Gdiplus::Graphics* graphics() const { return graphics_.get(); }

protected:
    void onStateChanged() override { clip_dirty_ = true; }

private:
    bool prepare(bool image = false);
    Gdiplus::Color color(const CColor& c) const;
    std::unique_ptr<Gdiplus::Pen> makePen() const;
    void finishShape(const Gdiplus::GraphicsPath& shape, CDrawStyle style);

    GdiplusSession session_;
    std::unique_ptr<Gdiplus::Graphics> graphics_;
    bool clip_dirty_ = true;
};

// A context drawing into a window's back buffer or an image.
class GdiplusDrawContext : public GdiplusContextImpl<CDrawContext> {
public:
    // target: a PixelFormat32bppPARGB bitmap that outlives the context;
    // surfaceRect in logical units, scaleFactor pixels per unit.
    GdiplusDrawContext(Gdiplus::Bitmap* target, const CRect& surfaceRect, double scaleFactor = 1.);
    // dc: a device context (a window's or a memory DC) that outlives the context.
    GdiplusDrawContext(HDC dc, const CRect& surfaceRect, double scaleFactor = 1.);
};

// The offscreen context: draws into its bitmap's GDI+ bitmap.
class GdiplusOffscreenContext : public GdiplusContextImpl<COffscreenContext> {
public:
    explicit GdiplusOffscreenContext(CBitmap* bitmap);
};

} // namespace VSTGUI
