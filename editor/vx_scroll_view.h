#pragma once
// The scroll view around the preview: it gives its content a zoom factor
// (mouse wheel, Ctrl + '+' / '-' / '0', Ctrl + Alt + '0'), pans it by
// dragging, and centres content smaller than the view. It also carries a
// colour-pick loupe that nothing switches on yet.
#include "vstgui/vstgui.h"

namespace vx1 {

// What the scroll view asks of its content.
class CVXScrollViewContentView {
public:
    virtual ~CVXScrollViewContentView() = default;
    // (0, 0, w, h): the content's unzoomed size.
    virtual VSTGUI::CRect get_content_size() = 0;
    // Switches the host's colour conversion of later renderings on or off.
    virtual void set_content_dirty(bool dirty) = 0;
};

class CVXScrollView : public VSTGUI::CScrollView, public VSTGUI::IKeyboardHook {
public:
    static constexpr double min_zoom = 0.1;
    static constexpr double max_zoom = 10.;
    static constexpr double fit_margin = 0.91;

    CVXScrollView(const VSTGUI::CRect& size, const VSTGUI::CRect& container_size, std::int32_t style,
                  VSTGUI::CCoord scrollbar_width = 16);
    CVXScrollView(const CVXScrollView& other);

    VSTGUI::CBaseObject* newCopy() const override { return new CVXScrollView(*this); }
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& update) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override;
    bool removed(VSTGUI::CView* parent) override;
    bool attached(VSTGUI::CView* parent) override;

    std::int32_t onKeyDown(const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;
    std::int32_t onKeyUp(const VSTGUI::VstKeyCode& code, VSTGUI::CFrame* frame) override;

    // Places the content for the current zoom: centred where it is smaller
    // than the view, else at the kept scroll fraction.
    void layout_contents();

    // The colour-pick loupe. (-1, -1) means no point.
    virtual void set_pick_point(const VSTGUI::CPoint& point);
    virtual void set_pick_mode(bool on);

    double zoom = 0;
    float horizontal_fraction = 0.5f;
    float vertical_fraction = 0.5f;

    bool pick_mode() const { return pick_mode_; }
    const VSTGUI::CColor& picked_colour() const { return picked_colour_; }

private:
    VSTGUI::CView* content() const;
    // The scroll bar reports its new value to this view, which scrolls.
    void move_scrollbar(VSTGUI::CScrollbar* bar, float value);
    void sample_pick_point(const VSTGUI::CRect& update);
    void draw_loupe(VSTGUI::CDrawContext* context);

    float drag_start_horizontal_ = 0;
    float drag_start_vertical_ = 0;
    VSTGUI::CPoint drag_start_;
    bool panning_ = false;
    bool pick_mode_ = false;
    VSTGUI::CPoint pick_point_{-1, -1};
    VSTGUI::CPoint previous_pick_point_{-1, -1};
    VSTGUI::CColor picked_colour_{0, 0, 0, 255};
    VSTGUI::CColor picked_cells_[25];
};

} // namespace vx1
