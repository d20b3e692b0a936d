/*
 * Draws a text button as a filled, framed pill with its title centred and an optional icon after
 * the title. The setters only store their value and call invalid(), so the next draw picks it up.
 * pressed_ and hovered_ choose between the fill colours and between the text colours.
 */
#include "editor/vx_rounded_grey_button.h"

namespace vx1 {

// The radius is half the height, so the ends are half circles: a button 24 high gets a radius of
// 12.
CVXRoundedGreyButton::CVXRoundedGreyButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener,
                                           std::int32_t tag, const char* title, Style style)
    : CVXButton(size, listener, tag, style, nullptr), corner_radius(size.getHeight() / 2)
{
    setWantsFocus(true);
    if (title)
        setTitle(title);
}

CVXRoundedGreyButton::~CVXRoundedGreyButton() noexcept = default;

void CVXRoundedGreyButton::setTextColor(const VSTGUI::CColor& colour)
{
    text_colour = colour;
    invalid();
}

void CVXRoundedGreyButton::set_icon(VSTGUI::CBitmap* bitmap, float alpha)
{
    icon = bitmap;
    icon_alpha = alpha;
    invalid();
}

void CVXRoundedGreyButton::set_second_image(VSTGUI::CBitmap* bitmap, float alpha)
{
    second_image = bitmap;
    second_image_alpha = alpha;
    invalid();
}

void CVXRoundedGreyButton::draw(VSTGUI::CDrawContext* context)
{
    const VSTGUI::CRect& r = getViewSize();
    // The global state is saved so that the aliasing mode, colours, font and line width set below
    // do not reach later drawing.
    context->saveGlobalState();
    context->setDrawMode(VSTGUI::kAliasing);
    if (auto path = VSTGUI::owned(context->createRoundRectGraphicsPath(r, corner_radius))) {
        context->setFillColor(pressed_ ? pressed_fill_colour : fill_colour);
        context->drawGraphicsPath(path, VSTGUI::CDrawContext::kPathFilled);
        context->setFrameColor(frame_colour);
        context->setLineWidth(1);
        context->drawGraphicsPath(path, VSTGUI::CDrawContext::kPathStroked);
    }

    VSTGUI::CFontRef font = VSTGUI::kSystemFont;
    context->setFont(font, font->getSize(), font->getStyle());
    context->setFontColor(hovered_ ? hovered_text_colour : text_colour);
    const VSTGUI::UTF8String& title = getTitle();
    context->drawString(title, r, VSTGUI::kCenterText, true);

    if (icon) {
        const VSTGUI::CCoord text_width = context->getStringWidth(title);
        // Example: a 100 wide button at 0 with a 40 wide title ends the title at 30 + 40 = 70, and
        // a 16 wide icon goes at 75, 5 after the title, since 84 > 70; with an 80 wide title
        // ending at 90, the icon sits flush at the right edge, at 84.
        const VSTGUI::CCoord text_end = r.left + (r.getWidth() - text_width) / 2 + text_width;
        const VSTGUI::CCoord x =
            r.right - icon->getWidth() > text_end ? text_end + 5 : r.right - icon->getWidth();
        const VSTGUI::CCoord y = r.top + (r.getHeight() - icon->getHeight()) / 2;
        icon->draw(context, VSTGUI::CRect(x, y, x + icon->getWidth(), y + icon->getHeight()), VSTGUI::CPoint(0, 0),
                   icon_alpha);
    }
    // The second image has no defined place on the pill; it is kept but not drawn.
    context->restoreGlobalState();
    setDirty(false);
}

} // namespace vx1
