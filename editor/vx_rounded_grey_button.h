#pragma once
// A text button drawn as a filled pill with its title and an optional icon
// after the title. The editor makes none; it belongs to the button family.
#include "editor/vx_button.h"

namespace vx1 {

class CVXRoundedGreyButton : public CVXButton {
public:
    CVXRoundedGreyButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, std::int32_t tag,
                         const char* title, Style style);
    ~CVXRoundedGreyButton() noexcept override;

    void draw(VSTGUI::CDrawContext* context) override;
    void setTextColor(const VSTGUI::CColor& colour) override;

    void set_icon(VSTGUI::CBitmap* bitmap, float alpha);
    // Stored with its alpha; drawing shows nothing for it.
    void set_second_image(VSTGUI::CBitmap* bitmap, float alpha);

    VSTGUI::CColor hovered_text_colour{255, 255, 255, 255};
    VSTGUI::CColor text_colour{200, 200, 200, 255};
    VSTGUI::CColor fill_colour{100, 100, 100, 255};
    VSTGUI::CColor pressed_fill_colour{130, 130, 130, 255};
    VSTGUI::CColor frame_colour{100, 100, 100, 255};
    double corner_radius;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> icon;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> second_image;
    float icon_alpha = 1.f;
    float second_image_alpha = 1.f;
};

} // namespace vx1
