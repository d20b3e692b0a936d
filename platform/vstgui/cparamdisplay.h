/*
 * Declares a control that draws a value or a text over a background bitmap or colour, with
 * settings for font, colours, alignment, inset, rotation, frame width and corner radius. OR-ed
 * bits from CParamDisplayStyle in style_ choose shadowed text, 3D borders or rounded frames, or
 * turn off the text, the drawing or the frame. An optional callback can turn a value into the text
 * shown. The drawing work is split into protected virtual steps (background, platform text, style
 * change) that subclasses can override.
 */
#pragma once
// A control that shows its value (or a text) over a background: the base of
// labels, text edits, option menus and the XY pad.
#include "platform/vstgui/ccolor.h"
#include "platform/vstgui/ccontrol.h"
#include "platform/vstgui/cfont.h"

#include <functional>
#include <string>

namespace VSTGUI {

class CDrawContext;

// Display styles (shared bit values with the rest of the toolkit).
enum CParamDisplayStyle : std::int32_t {
    kShadowText = 1 << 2,
    k3DIn = 1 << 3,
    k3DOut = 1 << 4,
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
    kRoundRectStyle = 1 << 13,
    kNoFrame = 1 << 14,
};

class CParamDisplay : public CControl {
public:
    using ValueToStringFunction2 = std::function<bool(float value, std::string& result, CParamDisplay* display)>;

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, const std::int32_t style = 0);
    CParamDisplay(const CParamDisplay& paramDisplay);
    ~CParamDisplay() noexcept override;

    virtual void setFont(CFontRef fontID);
    CFontRef getFont() const { return font_; }
    virtual void setFontColor(CColor color);
    CColor getFontColor() const { return font_color_; }
    virtual void setBackColor(CColor color);
    CColor getBackColor() const { return back_color_; }
    virtual void setFrameColor(CColor color);
    CColor getFrameColor() const { return frame_color_; }
    virtual void setShadowColor(CColor color);
    CColor getShadowColor() const { return shadow_color_; }
    virtual void setShadowTextOffset(const CPoint& offset) { shadow_offset_ = offset; }
    CPoint getShadowTextOffset() const { return shadow_offset_; }
    virtual void setAntialias(bool state) { antialias_ = state; }
    bool getAntialias() const { return antialias_; }
    virtual void setHoriAlign(CHoriTxtAlign hAlign);
    CHoriTxtAlign getHoriAlign() const { return hori_align_; }
    virtual void setTextInset(const CPoint& p);
    CPoint getTextInset() const { return text_inset_; }
    virtual void setTextRotation(double angle) { text_rotation_ = angle; }
    double getTextRotation() const { return text_rotation_; }
    virtual void setRoundRectRadius(const CCoord& radius);
    CCoord getRoundRectRadius() const { return round_rect_radius_; }
    virtual void setFrameWidth(const CCoord& width);
    CCoord getFrameWidth() const { return frame_width_; }
    virtual void setStyle(std::int32_t val);
    std::int32_t getStyle() const { return style_; }
    virtual void setPrecision(std::uint8_t precision);
    // Precision is stored as int32 but set from a uint8, so it always reads back in 0 to 255.
    std::int32_t getPrecision() const { return precision_; }
    // Replaces any earlier callback; passing an empty function leaves value_to_string_ empty.
    void setValueToStringFunction2(const ValueToStringFunction2& f) { value_to_string_ = f; }

    void draw(CDrawContext* pContext) override;

    CLASS_METHODS(CParamDisplay, CControl)

protected:
    virtual void drawBack(CDrawContext* pContext, CBitmap* newBack = nullptr);
    virtual void drawPlatformText(CDrawContext* pContext, UTF8StringPtr string);
    virtual void drawPlatformText(CDrawContext* pContext, UTF8StringPtr string, const CRect& size);
    virtual void drawStyleChanged();

    // Shared pointer, so the font description is shared with whoever else holds it, not copied.
    SharedPointer<CFontDesc> font_;
    CColor font_color_ = kWhiteCColor;
    CColor back_color_ = kBlackCColor;
    CColor frame_color_ = kBlackCColor;
    CColor shadow_color_ = kRedCColor;
    CPoint text_inset_;
    // Defaults to one unit right and one unit down, since y grows downward in this toolkit's
    // rectangles.
    CPoint shadow_offset_{1., 1.};
    CHoriTxtAlign hori_align_ = kCenterText;
    CCoord round_rect_radius_ = 6.;
    CCoord frame_width_ = 1.;
    double text_rotation_ = 0.;
    // Unlike its neighbours this field has no in-class default, so its value depends on the
    // constructors' initialisation.
    std::int32_t style_;
    std::int32_t precision_ = 2;
    bool antialias_ = true;
    ValueToStringFunction2 value_to_string_;
};

} // namespace VSTGUI
