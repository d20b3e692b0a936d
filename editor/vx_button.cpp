/*
 * Draws a text button from two images: a background whose top half shows at rest and bottom half
 * while pressed, and an icon split into a 2x2 grid whose column follows hovering and whose row
 * follows the on state. The flags pressed_, hovered_ and on_ are set by the mouse handlers and
 * setValue, and each of these calls invalid() so draw picks up the change.
 */
#include "editor/vx_button.h"

#include <cmath>

#include "editor/vx_bitmap.h"

namespace vx1 {

namespace {

VSTGUI::CCoord whole_unit(VSTGUI::CCoord edge)
{
    // Rounds halves up: 10.5 gives 11, 10.4 gives 10.
    return std::floor(edge + 0.5);
}

} // namespace

CVXButton::CVXButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, std::int32_t tag, Style style,
                     const char* background_name)
    : VSTGUI::CTextButton(size, listener, tag, nullptr, style)
{
    if (background_name) {
        setBackground(make_resource_bitmap(background_name));
    }
}

CVXButton::CVXButton(const CVXButton& other) = default;

CVXButton::~CVXButton() noexcept = default;

VSTGUI::CBaseObject* CVXButton::newCopy() const
{
    return new CVXButton(*this);
}

void CVXButton::draw(VSTGUI::CDrawContext* context)
{
    // Keeps the value within its range before anything reads it.
    bounceValue();
    if (VSTGUI::CBitmap* background = getDrawBackground()) {
        const VSTGUI::CPoint offset(0, pressed_ ? background->getHeight() / 2 : 0);
        background->draw(context, getViewSize(), offset, 1.f);
    }
    if (VSTGUI::CBitmap* icon = getIcon()) {
        // Each cell is half the icon each way: a 40x40 icon in a 30-wide view starting at x 0
        // gives 20x20 cells with the left edge at 5.
        const VSTGUI::CCoord cell_width = icon->getWidth() / 2, cell_height = icon->getHeight() / 2;
        const VSTGUI::CRect& r = getViewSize();
        const VSTGUI::CCoord left = r.left + (r.getWidth() - cell_width) / 2;
        const VSTGUI::CCoord top = r.top + (r.getHeight() - cell_height) / 2;
        // Whole units keep the cell on the pixel grid at UI scale 1, so the
        // icon is not resampled.
        const VSTGUI::CRect cell(whole_unit(left), whole_unit(top), whole_unit(left + cell_width),
                                 whole_unit(top + cell_height));
        const VSTGUI::CPoint offset(hovered_ ? cell_width : 0, on_ ? cell_height : 0);
        icon->draw(context, cell, offset, 1.f);
    }
    // Drawing clears the dirty flag, so the view is not redrawn until it is invalidated again.
    setDirty(false);
}

VSTGUI::CMouseEventResult CVXButton::onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    const VSTGUI::CMouseEventResult result = VSTGUI::CTextButton::onMouseDown(where, buttons);
    // Only a press the base accepted shows as pressed.
    if (result == VSTGUI::kMouseEventHandled) {
        pressed_ = true;
        invalid();
    }
    return result;
}

VSTGUI::CMouseEventResult CVXButton::onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    const VSTGUI::CMouseEventResult result = VSTGUI::CTextButton::onMouseUp(where, buttons);
    pressed_ = false;
    // Read after the base has handled the release, so the icon row shows the value the release
    // left.
    on_ = getValue() > 0.5f;
    invalid();
    return result;
}

VSTGUI::CMouseEventResult CVXButton::onMouseCancel()
{
    // The base puts the value back first, so the icon row shows the value the
    // button is left with; and a cancelled press no longer looks pressed.
    const VSTGUI::CMouseEventResult result = VSTGUI::CTextButton::onMouseCancel();
    pressed_ = false;
    on_ = getValue() > 0.5f;
    invalid();
    return result;
}

VSTGUI::CMouseEventResult CVXButton::onMouseEntered(VSTGUI::CPoint&, const VSTGUI::CButtonState&)
{
    hovered_ = true;
    invalid();
    return VSTGUI::kMouseEventHandled;
}

VSTGUI::CMouseEventResult CVXButton::onMouseExited(VSTGUI::CPoint&, const VSTGUI::CButtonState&)
{
    hovered_ = false;
    invalid();
    return VSTGUI::kMouseEventHandled;
}

void CVXButton::setValue(float value)
{
    // An unchanged value neither redraws nor touches on_. value_ is set directly here, and on_
    // follows it with the same 0.5 threshold the mouse handlers use.
    if (value == value_)
        return;
    value_ = value;
    on_ = value > 0.5f;
    invalid();
}

} // namespace vx1
