/*
 * Packs the pad's two coordinates into the one value the parameter display stores, and draws that
 * value as a filled dot. A left press records the value and opens an edit. Moves recompute the
 * value from the pointer. Release, or leaving the view when asked, ends the edit. A cancel puts
 * the recorded value back.
 */
#include "platform/vstgui/cxypad.h"

#include "platform/vstgui/cdrawcontext.h"

#include <cmath>

namespace VSTGUI {

CXYPad::CXYPad(const CRect& size) : CParamDisplay(size)
{
    // The qualified calls reach the base setters, because this class's own setMin and setMax
    // ignore their argument, so the range stays 0..1.
    CParamDisplay::setMax(1.f);
    CParamDisplay::setMin(0.f);
}

float CXYPad::calculateValue(float x, float y)
{
    x = std::floor(x * 1000.f + 0.5f) * 0.001f;
    y = std::floor(y * 1000.f + 0.5f) * 0.0000001f;
    return x + y;
}

void CXYPad::calculateXY(float value, float& x, float& y)
{
    // Reverses the packing: 0.25005 times 1000 rounds to 250, so x is 0.25; the rest, 0.00005
    // times 10^7, rounds to 500, so y is 0.5.
    x = std::floor(value * 1000.f + 0.5f) * 0.001f;
    y = std::floor((value - x) * 10000000.f + 0.5f) * 0.001f;
}

void CXYPad::boundValues(float& x, float& y)
{
    x = x < 0.f ? 0.f : (x > 1.f ? 1.f : x);
    y = y < 0.f ? 0.f : (y > 1.f ? 1.f : y);
}

void CXYPad::draw(CDrawContext* context)
{
    drawBack(context);
    float x, y;
    calculateXY(getValue(), x, y);
    const CCoord d = getRoundRectRadius();
    // The dot is d across, and its centre travels over the size less d, inset by d/2: width 100, d
    // 10 and x 1 put the dot from 90 to 100.
    CCoord width = getWidth() - d, height = getHeight() - d;
    CRect r(x * width, y * height, x * width, y * height);
    r.extend(d / 2., d / 2.);
    r.offset(getViewSize().left + d / 2., getViewSize().top + d / 2.);
    context->setFillColor(getFontColor());
    context->setDrawMode(kAntiAliasing);
    context->drawEllipse(r, kDrawFilled);
    setDirty(false);
}

CMouseEventResult CXYPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // The value is kept for onMouseCancel. beginEdit must come first, because onMouseMoved ignores
    // moves outside an edit.
    mouse_start_value_ = getValue();
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CXYPad::onMouseUp(CPoint&, const CButtonState&)
{
    if (isEditing())
        endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || !isEditing())
        return kMouseEventNotHandled;
    if (stop_tracking_on_mouse_exit_ && !hitTest(where, buttons)) {
        endEdit();
        return kMouseMoveEventHandledButDontNeedMoreEvents;
    }
    const CCoord d = getRoundRectRadius();
    CCoord width = getWidth() - d, height = getHeight() - d;
    CPoint p(where);
    p.offset(-getViewSize().left - d / 2., -getViewSize().top - d / 2.);
    // A view no larger than the dot gives 0 on that axis instead of a division by zero or by a
    // negative.
    float x = width > 0 ? static_cast<float>(p.x / width) : 0.f;
    float y = height > 0 ? static_cast<float>(p.y / height) : 0.f;
    boundValues(x, y);
    setValue(calculateValue(x, y));
    if (isDirty()) {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseCancel()
{
    if (isEditing()) {
        setValue(mouse_start_value_);
        if (isDirty()) {
            valueChanged();
            invalid();
        }
        endEdit();
    }
    return kMouseEventHandled;
}

} // namespace VSTGUI
