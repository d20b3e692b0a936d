#pragma once
// Where views draw. The toolkit keeps the drawing state (colours, line,
// font, clip, transform, global alpha) and a backend (cairo here) draws.
#include "platform/vstgui/ccolor.h"
#include "platform/vstgui/cfont.h"
#include "platform/vstgui/cgraphicspath.h"

#include <utility>
#include <vector>

namespace VSTGUI {

class CBitmap;

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

class CDrawMode {
public:
    enum Mode : std::uint32_t { kAliasing = 0, kAntiAliasing = 1, kNonIntegralMode = 0xF000000 };
    constexpr CDrawMode(std::uint32_t mode = kAliasing) : mode_(mode) {}
    constexpr std::uint32_t modeIgnoringIntegralMode() const { return mode_ & ~kNonIntegralMode; }
    constexpr bool integralMode() const { return (mode_ & kNonIntegralMode) == 0; }
    constexpr bool antiAliased() const { return modeIgnoringIntegralMode() == kAntiAliasing; }
    constexpr std::uint32_t operator()() const { return mode_; }
    constexpr bool operator==(const CDrawMode& o) const { return mode_ == o.mode_; }
    constexpr bool operator!=(const CDrawMode& o) const { return mode_ != o.mode_; }

private:
    std::uint32_t mode_;
};
using CDrawModeFlags = CDrawMode::Mode;
constexpr std::uint32_t kAliasing = CDrawMode::kAliasing;
constexpr std::uint32_t kAntiAliasing = CDrawMode::kAntiAliasing;
constexpr std::uint32_t kNonIntegralMode = CDrawMode::kNonIntegralMode;

class CLineStyle {
public:
    enum LineCap { kLineCapButt = 0, kLineCapRound, kLineCapSquare };
    enum LineJoin { kLineJoinMiter = 0, kLineJoinRound, kLineJoinBevel };
    using CoordVector = std::vector<CCoord>;

    CLineStyle(LineCap cap = kLineCapButt, LineJoin join = kLineJoinMiter, CCoord dashPhase = 0.,
               CoordVector dashLengths = {})
        : cap_(cap), join_(join), dash_phase_(dashPhase), dash_lengths_(std::move(dashLengths))
    {
    }
    LineCap getLineCap() const { return cap_; }
    LineJoin getLineJoin() const { return join_; }
    CCoord getDashPhase() const { return dash_phase_; }
    const CoordVector& getDashLengths() const { return dash_lengths_; }
    bool operator==(const CLineStyle& o) const
    {
        return cap_ == o.cap_ && join_ == o.join_ && dash_phase_ == o.dash_phase_ &&
               dash_lengths_ == o.dash_lengths_;
    }

private:
    LineCap cap_;
    LineJoin join_;
    CCoord dash_phase_;
    CoordVector dash_lengths_;
};

// Styles with dashes are made where they are drawn: a constant one would
// take memory while the module loads, where running out ends the host.
extern const CLineStyle kLineSolid;

class CDrawContext : public CBaseObject {
public:
    using LinePair = std::pair<CPoint, CPoint>;
    using LineList = std::vector<LinePair>;
    using PointList = std::vector<CPoint>;
    enum PathDrawMode { kPathFilled, kPathFilledEvenOdd, kPathStroked };

    // surfaceRect: the drawn area in logical units; scaleFactor: pixels per unit.
    CDrawContext(const CRect& surfaceRect, double scaleFactor);
    ~CDrawContext() noexcept override;

    // Primitives.
    void drawLine(const LinePair& line) { drawLine(line.first, line.second); }
    virtual void drawLine(const CPoint& start, const CPoint& end) = 0;
    virtual void drawLines(const LineList& lines);
    virtual void drawPolygon(const PointList& polygonPointList, const CDrawStyle drawStyle = kDrawStroked) = 0;
    virtual void drawRect(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked) = 0;
    virtual void drawArc(const CRect& rect, const float startAngle1, const float endAngle2,
                         const CDrawStyle drawStyle = kDrawStroked) = 0;
    virtual void drawEllipse(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked) = 0;
    virtual void drawPoint(const CPoint& point, const CColor& color) = 0;
    // Draws the part of the bitmap that starts at offset (logical units of the
    // bitmap) into dest, unscaled.
    virtual void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(0, 0),
                            float alpha = 1.f) = 0;
    // Tiles the part srcRect of the bitmap (logical units of the bitmap) over dstRect.
    virtual void fillRectWithBitmap(CBitmap* bitmap, const CRect& srcRect, const CRect& dstRect, float alpha) = 0;
    virtual void clearRect(const CRect& rect) = 0;

    // Paths.
    CGraphicsPath* createGraphicsPath();
    CGraphicsPath* createRoundRectGraphicsPath(const CRect& size, CCoord radius);
    virtual void drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode = kPathFilled,
                                  CGraphicsTransform* transformation = nullptr) = 0;
    virtual void fillLinearGradient(CGraphicsPath* path, const CColor& start, const CColor& end,
                                    const CPoint& startPoint, const CPoint& endPoint, bool evenOdd = false) = 0;

    // Text.
    void setFont(const CFontRef font, const CCoord& size = 0, const std::int32_t& style = -1);
    CFontRef getFont() const { return current_.font; }
    void setFontColor(const CColor& color) { current_.fontColor = color; }
    CColor getFontColor() const { return current_.fontColor; }
    CCoord getStringWidth(UTF8StringPtr string);
    // Baseline at the vertical centre plus half the font's cap height.
    void drawString(UTF8StringPtr string, const CRect& rect, const CHoriTxtAlign hAlign = kCenterText,
                    bool antialias = true);
    virtual void drawString(UTF8StringPtr string, const CPoint& point, bool antialias = true) = 0;

    // State.
    virtual void setLineStyle(const CLineStyle& style) { current_.lineStyle = style; }
    const CLineStyle& getLineStyle() const { return current_.lineStyle; }
    virtual void setLineWidth(CCoord width) { current_.lineWidth = width; }
    CCoord getLineWidth() const { return current_.lineWidth; }
    virtual void setDrawMode(CDrawMode mode) { current_.drawMode = mode; }
    CDrawMode getDrawMode() const { return current_.drawMode; }
    virtual void setFillColor(const CColor& color) { current_.fillColor = color; }
    CColor getFillColor() const { return current_.fillColor; }
    virtual void setFrameColor(const CColor& color) { current_.frameColor = color; }
    CColor getFrameColor() const { return current_.frameColor; }
    virtual void setGlobalAlpha(float alpha) { current_.globalAlpha = alpha; }
    float getGlobalAlpha() const { return current_.globalAlpha; }
    // In the current coordinates; kept inside the surface.
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();
    virtual void saveGlobalState();
    virtual void restoreGlobalState();

    // Coordinates: a stack of transforms (container origins, frame zoom).
    class Transform {
    public:
        Transform(CDrawContext& context, const CGraphicsTransform& transformation);
        ~Transform() noexcept;
        Transform(const Transform&) = delete;
        Transform& operator=(const Transform&) = delete;

    private:
        CDrawContext& context_;
        bool pushed_;
    };
    const CGraphicsTransform& getCurrentTransform() const { return transforms_.back(); }

    double getScaleFactor() const { return scale_factor_; }
    const CRect& getSurfaceRect() const { return surface_rect_; }
    virtual void beginDraw() {}
    virtual void endDraw() {}

protected:
    struct State {
        SharedPointer<CFontDesc> font_holder;
        CFontRef font = nullptr;
        CColor frameColor = kWhiteCColor;
        CColor fillColor = kBlackCColor;
        CColor fontColor = kWhiteCColor;
        CCoord lineWidth = 1;
        CLineStyle lineStyle;
        CDrawMode drawMode;
        float globalAlpha = 1.f;
        CRect clipRect; // in surface coordinates (before any transform)
    };
    // Called when the clip or the transform changed, so the backend can follow.
    virtual void onStateChanged() {}
    void pushTransform(const CGraphicsTransform& t);
    void popTransform();
    const State& current() const { return current_; }
    // In integral mode every draw device snaps shapes to whole device pixels
    // (pixel centres at .5); an odd-width stroke sits on pixel centres so that
    // it stays one crisp pixel row, and a stroked rectangle lies inside it.
    CPoint alignPoint(const CPoint& p, bool stroke) const;
    CRect alignRect(const CRect& r, bool stroke) const;
    // The line width in device pixels.
    double deviceLineWidth() const;

private:
    State current_;
    std::vector<State> saved_;
    std::vector<CGraphicsTransform> transforms_;
    CRect surface_rect_;
    double scale_factor_;
};

// Restores the context's state when it goes out of scope.
class ConcatClip {
public:
    ConcatClip(CDrawContext& context, CRect clip);
    ~ConcatClip() noexcept;

private:
    CDrawContext& context_;
    CRect old_clip_;
};

} // namespace VSTGUI
