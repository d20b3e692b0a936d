#pragma once
// The editor's horizontal slider: a dark rounded track with a handle bitmap,
// a tick at the default value, the name and value above the track and the
// maximum at its right. The right button restores the default value.
#include <optional>
#include <string>

#include "vstgui/vstgui.h"

namespace vx1 {

class CVXRoundedGreySlider : public VSTGUI::CHorizontalSlider {
public:
    CVXRoundedGreySlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, std::int32_t tag,
                         std::int32_t min_position, std::int32_t max_position, const std::string& name,
                         VSTGUI::CBitmap* handle, const VSTGUI::CPoint& offset, std::int32_t style);

    VSTGUI::CBaseObject* newCopy() const override { return new CVXRoundedGreySlider(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    // With a curve factor k the normalised value n stands for the linear
    // position ((k + 1)^n - 1) / k of the range.
    void setValueNormalized(float value) override;
    float getValueNormalized() const override;

    bool draw_default_mark = true;
    bool right_click_reset = true;
    bool wheel = true;
    std::string name;
    std::string unit;
    std::optional<float> curve_factor;

private:
    float normalized_for(float value) const;

    // Made with the slider, so a font that cannot be had stops the editor
    // opening instead of leaving the captions out.
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
};

} // namespace vx1
