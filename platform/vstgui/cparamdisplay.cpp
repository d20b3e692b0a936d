/*
 * Draws a control's value as text over a background. Every appearance setter stores a new value
 * and marks the view dirty only when the value differs; setFont instead skips null and always
 * marks dirty. draw turns the value into text, then calls drawBack and drawPlatformText, which
 * subclasses such as the option menu also call with their own text.
 */
#include "platform/vstgui/cparamdisplay.h"

#include "platform/vstgui/cbitmap.h"
#include "platform/vstgui/cdrawcontext.h"

#include <cstdio>

namespace VSTGUI {

// No listener and tag -1; focus is off by default.
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, const std::int32_t style)
    : CControl(size, nullptr, -1, background), font_(kNormalFont), style_(style)
{
    setWantsFocus(false);
}

// The value-to-string callback is copied along with the look, so the copy formats values the same
// way.
CParamDisplay::CParamDisplay(const CParamDisplay& p)
    : CControl(p),
      font_(p.font_),
      font_color_(p.font_color_),
      back_color_(p.back_color_),
      frame_color_(p.frame_color_),
      shadow_color_(p.shadow_color_),
      text_inset_(p.text_inset_),
      shadow_offset_(p.shadow_offset_),
      hori_align_(p.hori_align_),
      round_rect_radius_(p.round_rect_radius_),
      frame_width_(p.frame_width_),
      text_rotation_(p.text_rotation_),
      style_(p.style_),
      precision_(p.precision_),
      antialias_(p.antialias_),
      value_to_string_(p.value_to_string_)
{
}

CParamDisplay::~CParamDisplay() noexcept = default;

void CParamDisplay::drawStyleChanged() { setDirty(true); }

void CParamDisplay::setFont(CFontRef fontID)
{
    // A null font is ignored. Any non-null font marks the view dirty, even when it is the same
    // font.
    if (fontID) {
        font_ = fontID;
        drawStyleChanged();
    }
}

void CParamDisplay::setFontColor(CColor color)
{
    if (font_color_ != color) {
        font_color_ = color;
        drawStyleChanged();
    }
}

void CParamDisplay::setBackColor(CColor color)
{
    if (back_color_ != color) {
        back_color_ = color;
        drawStyleChanged();
    }
}

void CParamDisplay::setFrameColor(CColor color)
{
    if (frame_color_ != color) {
        frame_color_ = color;
        drawStyleChanged();
    }
}

void CParamDisplay::setShadowColor(CColor color)
{
    if (shadow_color_ != color) {
        shadow_color_ = color;
        drawStyleChanged();
    }
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign hAlign)
{
    if (hori_align_ != hAlign) {
        hori_align_ = hAlign;
        drawStyleChanged();
    }
}

void CParamDisplay::setTextInset(const CPoint& p)
{
    if (text_inset_ != p) {
        text_inset_ = p;
        drawStyleChanged();
    }
}

void CParamDisplay::setRoundRectRadius(const CCoord& radius)
{
    if (round_rect_radius_ != radius) {
        round_rect_radius_ = radius;
        drawStyleChanged();
    }
}

void CParamDisplay::setFrameWidth(const CCoord& width)
{
    if (frame_width_ != width) {
        frame_width_ = width;
        drawStyleChanged();
    }
}

void CParamDisplay::setStyle(std::int32_t val)
{
    if (style_ != val) {
        style_ = val;
        drawStyleChanged();
    }
}

void CParamDisplay::setPrecision(std::uint8_t precision)
{
    if (precision_ != precision) {
        precision_ = precision;
        drawStyleChanged();
    }
}

void CParamDisplay::draw(CDrawContext* pContext)
{
    // The no-draw style returns before anything is drawn, and the dirty flag is left set.
    if (style_ & kNoDrawStyle)
        return;
    std::string text;
    // The callback is tried first; if there is none, or it returns false, the value is printed
    // with precision_ decimals, so 0.5 at precision 2 gives "0.50".
    if (!value_to_string_ || !value_to_string_(value_, text, this)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(precision_), static_cast<double>(value_));
        text = buffer;
    }
    drawBack(pContext);
    drawPlatformText(pContext, text.c_str());
    setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext* pContext, CBitmap* newBack)
{
    // Aliasing is used for bitmaps and plain rects so their edges land on whole pixels.
    pContext->setDrawMode(kAliasing);
    // A bitmap passed by the caller wins over the control's background bitmap; only with neither
    // is the background drawn from the colours.
    if (newBack) {
        newBack->draw(pContext, getViewSize());
    } else if (CBitmap* bg = getDrawBackground()) {
        bg->draw(pContext, getViewSize());
    } else {
        // A frame is stroked only when there is no 3D style, no kNoFrame style, and the frame
        // width is positive.
        const bool stroke = (style_ & (k3DIn | k3DOut | kNoFrame)) == 0 && frame_width_ > 0;
        CRect r(getViewSize());
        if (style_ & kRoundRectStyle) {
            pContext->setDrawMode(kAntiAliasing);
            CRect pr(r);
            // Inset by half the line width so a stroke centred on the path stays inside the view:
            // a width of 2 insets by 1.
            pr.inset(frame_width_ / 2., frame_width_ / 2.);
            // If the context returns no path, neither the fill nor the stroke is drawn.
            if (auto path = owned(pContext->createRoundRectGraphicsPath(pr, round_rect_radius_))) {
                pContext->setFillColor(back_color_);
                pContext->drawGraphicsPath(path, CDrawContext::kPathFilled);
                if (stroke) {
                    pContext->setFrameColor(frame_color_);
                    pContext->setLineWidth(frame_width_);
                    pContext->drawGraphicsPath(path, CDrawContext::kPathStroked);
                }
            }
        } else {
            pContext->setFillColor(back_color_);
            pContext->drawRect(r, kDrawFilled);
            if (stroke) {
                pContext->setFrameColor(frame_color_);
                pContext->setLineWidth(frame_width_);
                pContext->drawRect(r, kDrawStroked);
            }
        }
    }
    // Draws a one-pixel bevel inside the right and bottom edges. k3DIn paints top and left in the
    // back colour and right and bottom in the frame colour; k3DOut swaps the two.
    if (style_ & (k3DIn | k3DOut)) {
        CRect r(getViewSize());
        pContext->setLineWidth(1);
        pContext->setFrameColor((style_ & k3DIn) ? back_color_ : frame_color_);
        pContext->drawLine(CPoint(r.left, r.bottom - 1), CPoint(r.left, r.top));
        pContext->drawLine(CPoint(r.left, r.top), CPoint(r.right - 1, r.top));
        pContext->setFrameColor((style_ & k3DIn) ? frame_color_ : back_color_);
        pContext->drawLine(CPoint(r.right - 1, r.top + 1), CPoint(r.right - 1, r.bottom - 1));
        pContext->drawLine(CPoint(r.right - 1, r.bottom - 1), CPoint(r.left + 1, r.bottom - 1));
    }
}

void CParamDisplay::drawPlatformText(CDrawContext* pContext, UTF8StringPtr string)
{
    drawPlatformText(pContext, string, getViewSize());
}

void CParamDisplay::drawPlatformText(CDrawContext* pContext, UTF8StringPtr string, const CRect& size)
{
    // A null or empty string, or the no-text style, draws nothing.
    if (!string || !*string || (style_ & kNoTextStyle))
        return;
    CRect textRect(size);
    textRect.inset(text_inset_.x, text_inset_.y);
    // Clips drawing to the inset text rect while clip is alive, so long text cannot spill over the
    // frame.
    ConcatClip clip(*pContext, textRect);
    pContext->setDrawMode(antialias_ ? kAntiAliasing : kAliasing);
    pContext->setFont(font_);
    // The shadow is drawn first, offset by shadow_offset_, so the main text lands on top of it.
    if (style_ & kShadowText) {
        CRect shadow(textRect);
        shadow.offset(shadow_offset_);
        pContext->setFontColor(shadow_color_);
        pContext->drawString(string, shadow, hori_align_, antialias_);
    }
    pContext->setFontColor(font_color_);
    pContext->drawString(string, textRect, hori_align_, antialias_);
}

} // namespace VSTGUI
