/*
 * Declares a titled button control that draws its title, an optional icon, a gradient fill and a
 * rounded frame, each with its own highlighted variant. Value, range, tag and listener come from
 * CControl, whose value the mouse and key handlers drive. The setters keep the look settings in
 * the private fields and draw reads them. Fonts and icons are held through SharedPointer, while
 * the getters hand out plain pointers that stay valid only as long as the button keeps them.
 */
#pragma once
// A push button with a title and an optional icon: the kick style reports
// its maximum and then its minimum on each click; the on/off style toggles.
#include "platform/vstgui/ccolor.h"
#include "platform/vstgui/ccontrol.h"
#include "platform/vstgui/cfont.h"
#include "platform/vstgui/cgraphicspath.h"

namespace VSTGUI {

class CTextButton : public CControl {
public:
    // kKickStyle is 0, so it is the style a zero-initialised value holds.
    enum Style { kKickStyle = 0, kOnOffStyle };
    // Where the icon sits next to the title; kOnlyIcon leaves the title out of the picture.
    enum IconPosition { kLeft = 0, kRight, kCenterAbove, kCenterBelow, kOnlyIcon };

    // With no arguments the button has tag -1, no title and the kick style.
    CTextButton(const CRect& size, IControlListener* listener = nullptr, std::int32_t tag = -1,
                UTF8StringPtr title = nullptr, Style = kKickStyle);
    CTextButton(const CTextButton& b);
    ~CTextButton() noexcept override;

    virtual void setTitle(const UTF8String& newTitle);
    const UTF8String& getTitle() const { return title_; }
    virtual void setFont(CFontRef newFont);
    CFontRef getFont() const { return font_; }
    virtual void setTextColor(const CColor& color);
    CColor getTextColor() const { return text_color_; }
    virtual void setTextColorHighlighted(const CColor& color);
    CColor getTextColorHighlighted() const { return text_color_highlighted_; }
    virtual void setGradientColors(const CColor& top, const CColor& bottom);
    virtual void setGradientColorsHighlighted(const CColor& top, const CColor& bottom);
    virtual void setFrameColor(const CColor& color);
    CColor getFrameColor() const { return frame_color_; }
    virtual void setFrameColorHighlighted(const CColor& color);
    virtual void setFrameWidth(CCoord width);
    CCoord getFrameWidth() const { return frame_width_; }
    virtual void setRoundRadius(CCoord radius);
    CCoord getRoundRadius() const { return round_radius_; }
    virtual void setStyle(Style style);
    Style getStyle() const { return style_; }
    virtual void setIcon(CBitmap* bitmap);
    CBitmap* getIcon() const { return icon_; }
    virtual void setIconHighlighted(CBitmap* bitmap);
    CBitmap* getIconHighlighted() const { return icon_highlighted_; }
    virtual void setIconPosition(IconPosition pos);
    IconPosition getIconPosition() const { return icon_position_; }
    virtual void setTextMargin(CCoord margin);
    CCoord getTextMargin() const { return text_margin_; }
    virtual void setTextAlignment(CHoriTxtAlign hAlign);
    CHoriTxtAlign getTextAlignment() const { return text_alignment_; }

    void draw(CDrawContext* context) override;
    // Fills outPath with the outline used for the focus ring; the bool reports whether it did.
    bool getFocusPath(CGraphicsPath& outPath);
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    std::int32_t onKeyUp(VstKeyCode& keyCode) override;

    CLASS_METHODS(CTextButton, CControl)

protected:
    // Protected so that subclasses can read and change it; it starts at 0.
    float entry_state_ = 0.f;

private:
    UTF8String title_;
    // Kept as an owning reference, which getFont turns into a plain CFontRef.
    SharedPointer<CFontDesc> font_;
    SharedPointer<CBitmap> icon_;
    SharedPointer<CBitmap> icon_highlighted_;
    // Black text normally and white while highlighted, set against the darker highlighted
    // gradient.
    CColor text_color_ = kBlackCColor;
    CColor text_color_highlighted_ = kWhiteCColor;
    // The normal gradient runs from light grey at the top to a darker grey at the bottom; the
    // highlighted one is darker still.
    CColor gradient_top_{220, 220, 220, 255};
    CColor gradient_bottom_{180, 180, 180, 255};
    CColor gradient_top_highlighted_{180, 180, 180, 255};
    CColor gradient_bottom_highlighted_{100, 100, 100, 255};
    CColor frame_color_ = kBlackCColor;
    CColor frame_color_highlighted_ = kBlackCColor;
    // A one-unit frame with corners of radius 6 unless changed.
    CCoord frame_width_ = 1.;
    CCoord round_radius_ = 6.;
    CCoord text_margin_ = 0.;
    // Has no in-class default, so each constructor must set it.
    Style style_;
    IconPosition icon_position_ = kLeft;
    CHoriTxtAlign text_alignment_ = kCenterText;
};

} // namespace VSTGUI
