#pragma once
// A two-dimensional control: x and y (0..1 each, y downwards) packed into one
// value in thousandths: value = x + y / 10000, both rounded to 0.001.
#include "platform/vstgui/cparamdisplay.h"

namespace VSTGUI {

class CXYPad : public CParamDisplay {
public:
    explicit CXYPad(const CRect& size = CRect(0, 0, 0, 0));

    void setStopTrackingOnMouseExit(bool state) { stop_tracking_on_mouse_exit_ = state; }
    bool getStopTrackingOnMouseExit() const { return stop_tracking_on_mouse_exit_; }

    static float calculateValue(float x, float y);
    static void calculateXY(float value, float& x, float& y);

    void setMin(float) override {}
    void setMax(float) override {}

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;

    CLASS_METHODS(CXYPad, CParamDisplay)

protected:
    void boundValues(float& x, float& y);

    float mouse_start_value_ = 0.f;
    bool stop_tracking_on_mouse_exit_ = false;
};

} // namespace VSTGUI
