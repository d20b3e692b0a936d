#pragma once
// The colour-wheel pad: the current theme's wheel image with a handle on it.
// The handle's direction from the centre is the angle (degrees, 0 straight
// up, growing counter-clockwise) and its distance the strength (percent of
// the wheel's radius). The control value is the toolkit's packed XY value.
#include <cstdint>

#include "vstgui/vstgui.h"

namespace vx1 {

class CVXColorWheelXYPad : public VSTGUI::CXYPad {
public:
    // The packed value of the centre, the pad's default.
    static constexpr float centre_value = 0.50005f;

    CVXColorWheelXYPad(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, std::uint32_t angle_id,
                       std::uint32_t strength_id, VSTGUI::CBitmap* background);

    VSTGUI::CBaseObject* newCopy() const override { return new CVXColorWheelXYPad(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // Only points on the wheel's circle hit; the corners belong to the views behind.
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    // Takes angle and strength from the position; the exact centre keeps both.
    void setValue(float value) override;
    // The handle's diameter; the usable circle shrinks with it.
    void setRoundRectRadius(const VSTGUI::CCoord& radius) override;

    std::uint32_t get_angle_tag() const { return angle_id_; }
    std::uint32_t get_strength_tag() const { return strength_id_; }
    void set_strength(float strength);
    void set_angle(float angle);
    float get_strength() const { return strength_; }
    float get_angle() const { return angle_; }

    // Radius of the usable circle relative to half the control's size.
    float radius_fraction() const { return radius_fraction_; }

private:
    void move_handle();

    float radius_fraction_ = 1.f;
    std::uint32_t angle_id_;
    std::uint32_t strength_id_;
    float angle_ = 0.f;
    float strength_ = 0.f;
};

} // namespace vx1
