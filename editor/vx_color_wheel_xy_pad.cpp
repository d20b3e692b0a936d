/*
 * Converts between a round pad's packed XY value and an angle and strength. setValue unpacks the
 * position and derives both values from it. set_angle and set_strength work the other way: they
 * place the handle and let setValue derive the values again, rounded to the pad's thousandth
 * steps. radius_fraction_ is shared by every step, bounding the strength, the clicks that hit and
 * where a corner position is drawn. A right-click resets the pad to the centre, and wheel events
 * are left unhandled.
 */
#include "editor/vx_color_wheel_xy_pad.h"

#include <algorithm>
#include <cmath>

namespace vx1 {

using namespace VSTGUI;

namespace {

constexpr float two_pi = 6.2831855f;
constexpr float pi = 3.14159265358979f;
constexpr float degrees_to_radians = 0.017453292f;

} // namespace

CVXColorWheelXYPad::CVXColorWheelXYPad(const CRect& size, IControlListener* listener, std::uint32_t angle_id,
                                       std::uint32_t strength_id, CBitmap* background)
    : CXYPad(size), angle_id_(angle_id), strength_id_(strength_id)
{
    setListener(listener);
    if (background)
        setBackground(background);
    CParamDisplay::setFrameWidth(2.5);
    // The base setter is called directly, so the override does not run here and the fraction is
    // worked out below. For example, a width of 200 gives (200 - 4.75) / 200 = 0.97625.
    CParamDisplay::setRoundRectRadius(12);
    const CCoord width = getWidth();
    radius_fraction_ = static_cast<float>((width - (12 - 2.5) * 0.5) / width);
    setDefaultValue(centre_value);
    setValue(centre_value);
    // The font colour fills the handle; fully transparent, so only its ring shows.
    setFontColor(CColor(255, 255, 255, 0));
}

void CVXColorWheelXYPad::setValue(float value)
{
    CXYPad::setValue(value);
    float x, y;
    calculateXY(getValue(), x, y);
    const float cx = (x - 0.5f) * 2.f;
    const float cy = (y - 0.5f) * 2.f;
    if (cx == 0.f && cy == 0.f)
        return;
    // A handle at the left edge (cx = -1, cy = 0) gives atan2(1, 0), that is 90 degrees.
    float angle = std::atan2(-cx, -cy);
    if (angle < 0.f)
        angle += two_pi;
    angle_ = angle * 180.f / pi;
    // Distance is measured against the usable circle and capped, so a corner gives 100, not about
    // 141.
    strength_ = std::min(1.f, std::sqrt(cx * cx + cy * cy) / radius_fraction_) * 100.f;
}

void CVXColorWheelXYPad::setRoundRectRadius(const CCoord& radius)
{
    CXYPad::setRoundRectRadius(radius);
    const CCoord width = getWidth();
    radius_fraction_ = static_cast<float>((width - (radius - getFrameWidth()) * 0.5) / width);
}

void CVXColorWheelXYPad::set_angle(float angle)
{
    if (angle == angle_)
        return;
    angle_ = angle;
    move_handle();
}

void CVXColorWheelXYPad::set_strength(float strength)
{
    if (strength == strength_)
        return;
    strength_ = strength;
    move_handle();
}

void CVXColorWheelXYPad::move_handle()
{
    const float g = -(radius_fraction_ * 0.01f * strength_);
    const float a = angle_ * degrees_to_radians;
    // For example, at 90 degrees, strength 100 and fraction 0.97625, x = 0.011875 rounds to 0.012
    // and y to 500 thousandths, packed as 0.012 + 0.00005 = 0.01205.
    const float x = std::floor(((std::sin(a) * g + 1.f) * 0.5f) * 1000.f + 0.5f) * 0.001f;
    const float y_thousandths = std::floor(((std::cos(a) * g + 1.f) * 0.5f) * 1000.f + 0.5f);
    // setValue derives angle_ and strength_ again from the rounded position, so they can differ
    // slightly from what was set; at strength 0 the centre leaves them as set.
    setValue(x + y_thousandths * 0.0000001f);
    invalid();
}

void CVXColorWheelXYPad::draw(CDrawContext* context)
{
    drawBack(context);

    float x, y;
    calculateXY(getValue(), x, y);
    const float cx = (x - 0.5f) * 2.f;
    const float cy = (y - 0.5f) * 2.f;
    if (std::sqrt(cx * cx + cy * cy) > radius_fraction_) {
        // A position in a corner shows the handle on the circle in its direction.
        const float phi = std::atan2(-cy, cx);
        x = (std::cos(phi) * radius_fraction_ + 1.f) * 0.5f;
        y = (1.f - std::sin(phi) * radius_fraction_) * 0.5f;
    }

    const CRect& size = getViewSize();
    const CCoord d = getRoundRectRadius();
    // Insetting by half the diameter keeps the whole handle inside the view even at x or y of 0 or
    // 1.
    const CPoint centre(size.left + d / 2 + x * (size.getWidth() - d), size.top + d / 2 + y * (size.getHeight() - d));
    CRect handle(centre, CPoint(0, 0));
    handle.extend(d / 2, d / 2);

    context->setLineWidth(getFrameWidth());
    context->setFillColor(getFontColor());
    context->setFrameColor(getFrameColor());
    context->setDrawMode(CDrawMode(kAntiAliasing | kNonIntegralMode));
    context->drawEllipse(handle, kDrawFilledAndStroked);
    setDirty(false);
}

bool CVXColorWheelXYPad::hitTest(const CPoint& where, const CButtonState& buttons)
{
    const CRect& size = getViewSize();
    const CPoint centre = size.getCenter();
    const double dx = (where.x - centre.x) / (size.getWidth() / 2);
    const double dy = (where.y - centre.y) / (size.getHeight() / 2);
    if (std::sqrt(dx * dx + dy * dy) > radius_fraction_)
        return false;
    return CXYPad::hitTest(where, buttons);
}

CMouseEventResult CVXColorWheelXYPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.getButtonState() == kRButton && getValue() != getDefaultValue()) {
        // The reset is one gesture, so the editor makes it one undo step.
        beginEdit();
        setValue(getDefaultValue());
        // setValue keeps both values at the centre, so they are cleared by hand.
        angle_ = 0.f;
        strength_ = 0.f;
        valueChanged();
        invalid();
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return CXYPad::onMouseDown(where, buttons);
}

bool CVXColorWheelXYPad::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&)
{
    // Reporting the wheel as unhandled keeps it from moving the handle.
    return false;
}

} // namespace vx1
