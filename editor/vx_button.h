#pragma once
// The editor's image button: a text button that draws no title, only a
// background whose upper half is the normal and lower half the pressed look,
// and a centred icon cell from a 2 x 2 sheet (left normal, right hovered; top
// off, bottom on).
#include "vstgui/vstgui.h"

namespace vx1 {

class CVXButton : public VSTGUI::CTextButton {
public:
    // background_name: a PNG resource used at its pixel size, or null.
    CVXButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, std::int32_t tag, Style style,
              const char* background_name);
    CVXButton(const CVXButton& other);
    ~CVXButton() noexcept override;

    VSTGUI::CBaseObject* newCopy() const override;
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // Takes any value (no range check); NaN always counts as a change.
    void setValue(float value) override;

    bool is_pressed() const { return pressed_; }
    bool is_hovered() const { return hovered_; }
    bool is_on() const { return on_; }

protected:
    bool pressed_ = false;
    bool hovered_ = false;
    bool on_ = false;
};

} // namespace vx1
