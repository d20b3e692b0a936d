/*
 * Implements a button drawn as a rounded rectangle with a gradient fill, an optional frame, an
 * optional icon and a title. The pressed look shows whenever the value is above 0.5. Mouse
 * handling runs as a bracket: down records the entry value and begins an edit, moves set the value
 * by whether the pointer is inside, up reports a changed value, and cancel restores it. A
 * kick-style button reports the maximum and then resets to the minimum. Return, Enter or space
 * perform a whole click at once, and each setter stores its value and redraws.
 */
#include "platform/vstgui/cbuttons.h"

#include "platform/vstgui/cbitmap.h"
#include "platform/vstgui/cdrawcontext.h"

namespace VSTGUI {

CTextButton::CTextButton(const CRect& size, IControlListener* listener, std::int32_t tag, UTF8StringPtr title,
                         Style style)
    : CControl(size, listener, tag), title_(title), font_(kSystemFont), style_(style)
{
    // Focus lets key presses reach onKeyDown.
    setWantsFocus(true);
}

CTextButton::CTextButton(const CTextButton& b)
    : CControl(b),
      entry_state_(b.entry_state_),
      title_(b.title_),
      font_(b.font_),
      icon_(b.icon_),
      icon_highlighted_(b.icon_highlighted_),
      text_color_(b.text_color_),
      text_color_highlighted_(b.text_color_highlighted_),
      gradient_top_(b.gradient_top_),
      gradient_bottom_(b.gradient_bottom_),
      gradient_top_highlighted_(b.gradient_top_highlighted_),
      gradient_bottom_highlighted_(b.gradient_bottom_highlighted_),
      frame_color_(b.frame_color_),
      frame_color_highlighted_(b.frame_color_highlighted_),
      frame_width_(b.frame_width_),
      round_radius_(b.round_radius_),
      text_margin_(b.text_margin_),
      style_(b.style_),
      icon_position_(b.icon_position_),
      text_alignment_(b.text_alignment_)
{
}

CTextButton::~CTextButton() noexcept = default;

void CTextButton::setTitle(const UTF8String& newTitle)
{
    title_ = newTitle;
    invalid();
}

void CTextButton::setFont(CFontRef newFont)
{
    // A null font is ignored, so the previous font stays.
    if (newFont) {
        font_ = newFont;
        invalid();
    }
}

void CTextButton::setTextColor(const CColor& color)
{
    text_color_ = color;
    invalid();
}

void CTextButton::setTextColorHighlighted(const CColor& color)
{
    text_color_highlighted_ = color;
    invalid();
}

void CTextButton::setGradientColors(const CColor& top, const CColor& bottom)
{
    gradient_top_ = top;
    gradient_bottom_ = bottom;
    invalid();
}

void CTextButton::setGradientColorsHighlighted(const CColor& top, const CColor& bottom)
{
    gradient_top_highlighted_ = top;
    gradient_bottom_highlighted_ = bottom;
    invalid();
}

void CTextButton::setFrameColor(const CColor& color)
{
    frame_color_ = color;
    invalid();
}

void CTextButton::setFrameColorHighlighted(const CColor& color)
{
    frame_color_highlighted_ = color;
    invalid();
}

void CTextButton::setFrameWidth(CCoord width)
{
    frame_width_ = width;
    invalid();
}

void CTextButton::setRoundRadius(CCoord radius)
{
    round_radius_ = radius;
    invalid();
}

void CTextButton::setStyle(Style style)
{
    style_ = style;
    invalid();
}

void CTextButton::setIcon(CBitmap* bitmap)
{
    icon_ = bitmap;
    invalid();
}

void CTextButton::setIconHighlighted(CBitmap* bitmap)
{
    icon_highlighted_ = bitmap;
    invalid();
}

void CTextButton::setIconPosition(IconPosition pos)
{
    icon_position_ = pos;
    invalid();
}

void CTextButton::setTextMargin(CCoord margin)
{
    text_margin_ = margin;
    invalid();
}

void CTextButton::setTextAlignment(CHoriTxtAlign hAlign)
{
    text_alignment_ = hAlign;
    invalid();
}

bool CTextButton::getFocusPath(CGraphicsPath& outPath)
{
    CRect r(getViewSize());
    // The inset is half the frame width because the stroke is centred on the path; a width of 2
    // insets by 1, keeping the stroke inside the view.
    r.inset(frame_width_ / 2., frame_width_ / 2.);
    outPath.addRoundRect(r, round_radius_);
    return true;
}

void CTextButton::draw(CDrawContext* context)
{
    bounceValue();
    // The threshold is fixed at 0.5 whatever the min and max are.
    const bool highlight = getValue() > 0.5f;
    context->setDrawMode(kAntiAliasing);
    context->setLineWidth(frame_width_);
    CRect r(getViewSize());
    r.inset(frame_width_ / 2., frame_width_ / 2.);
    // Without a path, only the background and frame are skipped; the icon and title still draw.
    if (auto path = owned(context->createRoundRectGraphicsPath(r, round_radius_))) {
        if (highlight)
            context->fillLinearGradient(path, gradient_top_highlighted_, gradient_bottom_highlighted_,
                                        r.getTopLeft(), r.getBottomLeft());
        else
            context->fillLinearGradient(path, gradient_top_, gradient_bottom_, r.getTopLeft(), r.getBottomLeft());
        if (frame_width_ > 0) {
            context->setFrameColor(highlight ? frame_color_highlighted_ : frame_color_);
            context->drawGraphicsPath(path, CDrawContext::kPathStroked);
        }
    }
    CRect content(getViewSize());
    // With a 100×30 view, frame 1 and margin 4, content is inset 5 horizontally and 1 vertically,
    // giving 90×28.
    content.inset(frame_width_ + text_margin_, frame_width_);
    // The highlighted icon is used only when it is set; otherwise the normal icon shows even when
    // pressed.
    CBitmap* icon = (highlight && icon_highlighted_) ? icon_highlighted_.get() : icon_.get();
    if (icon) {
        CRect ir(0, 0, icon->getWidth(), icon->getHeight());
        switch (icon_position_) {
        case kLeft:
            // With a 16-high icon in 28-high content, the icon sits 6 below the top, and the title
            // starts 2 right of it.
            ir.offset(content.left + 2, content.top + (content.getHeight() - ir.getHeight()) / 2.);
            content.left = ir.right + 2;
            break;
        case kRight:
            ir.offset(content.right - 2 - ir.getWidth(), content.top + (content.getHeight() - ir.getHeight()) / 2.);
            content.right = ir.left - 2;
            break;
        case kCenterAbove:
            ir.offset(content.left + (content.getWidth() - ir.getWidth()) / 2., content.top + 2);
            content.top = ir.bottom;
            break;
        case kCenterBelow:
            ir.offset(content.left + (content.getWidth() - ir.getWidth()) / 2., content.bottom - 2 - ir.getHeight());
            content.bottom = ir.top;
            break;
        case kOnlyIcon:
            // The content stays unchanged here, but the title is skipped below for this position.
            ir.centerInside(content);
            break;
        }
        // Snaps the icon rectangle to whole units so the bitmap is not drawn blurred between
        // pixels.
        ir.makeIntegral();
        icon->draw(context, ir);
    }
    if (icon_position_ != kOnlyIcon && !title_.empty()) {
        context->setFont(font_);
        context->setFontColor(highlight ? text_color_highlighted_ : text_color_);
        context->drawString(title_.data(), content, text_alignment_, true);
    }
    // Clears the dirty flag only after drawing has used the current value.
    setDirty(false);
}

CMouseEventResult CTextButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // The entry value is the one that moves and cancel restore, and that up compares against.
    entry_state_ = value_;
    beginEdit();
    // Running the move logic at once shows the pressed state as soon as the button goes down.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CTextButton::onMouseUp(CPoint&, const CButtonState&)
{
    if (isEditing()) {
        // A press released outside the button restores the entry value, so nothing is reported.
        if (value_ != entry_state_) {
            valueChanged();
            // Kick style reports twice, first the maximum and then the minimum.
            if (style_ == kKickStyle) {
                value_ = getMin();
                valueChanged();
            }
            if (isDirty())
                invalid();
        }
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!isEditing())
        return kMouseEventNotHandled;
    const CRect& r = getViewSize();
    // The edges count as inside. On/off style flips the entry value, so a button at max shows min
    // while the pointer is inside, and dragging out restores max.
    if (where.x >= r.left && where.y >= r.top && where.x <= r.right && where.y <= r.bottom)
        value_ = style_ == kOnOffStyle ? (entry_state_ == getMax() ? getMin() : getMax()) : getMax();
    else
        value_ = entry_state_;
    if (isDirty())
        invalid();
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseCancel()
{
    if (isEditing()) {
        value_ = entry_state_;
        if (isDirty())
            invalid();
        endEdit();
    }
    return kMouseEventHandled;
}

// Return or space act as a click.
std::int32_t CTextButton::onKeyDown(VstKeyCode& keyCode)
{
    // Any modifier key stops the click; 1 means handled and -1 means not handled.
    if (keyCode.modifier == 0 && (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_SPACE ||
                                  keyCode.virt == VKEY_ENTER || keyCode.character == ' ')) {
        // The edit begins before the value changes, so listeners see the change inside an edit
        // bracket, as with the mouse.
        beginEdit();
        entry_state_ = value_;
        value_ = style_ == kOnOffStyle ? (entry_state_ == getMax() ? getMin() : getMax()) : getMax();
        valueChanged();
        if (style_ == kKickStyle) {
            value_ = getMin();
            valueChanged();
        }
        invalid();
        endEdit();
        return 1;
    }
    return -1;
}

// Key releases are never handled, because onKeyDown already did the whole click.
std::int32_t CTextButton::onKeyUp(VstKeyCode&) { return -1; }

} // namespace VSTGUI
