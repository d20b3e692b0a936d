/*
 * Declares the slider controls. CSliderBase holds geometry, interaction mode and drag state;
 * CSlider adds the bitmaps and colours it draws with; two subclasses fix the orientation. Style
 * bits choose the axis and which end holds the value 0, and the mode decides how a press relates
 * to the handle.
 */
#pragma once
// Sliders: a handle bitmap moved along a range of positions.
#include "platform/vstgui/ccolor.h"
#include "platform/vstgui/ccontrol.h"

namespace VSTGUI {

class CVSTGUITimer;

// Orientation is tested only through kHorizontal. kRight or kBottom makes the slider inverse,
// putting the value 0 at the right or bottom end.
enum CSliderStyle : std::int32_t {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 2,
    kRight = 1 << 3,
    kTop = 1 << 4,
    kBottom = 1 << 5,
};

class CSliderBase : public CControl {
public:
    // Touch mode drags only when the press lands on the handle. Relative touch drags from anywhere
    // and keeps the press's offset to the handle. Free click moves the handle centre to the press.
    enum Mode { kTouchMode, kRelativeTouchMode, kFreeClickMode };

    CSliderBase(const CRect& size, IControlListener* listener, std::int32_t tag);
    CSliderBase(const CSliderBase& s);
    ~CSliderBase() noexcept override;

    virtual void setStyle(std::int32_t style);
    std::int32_t getStyle() const { return style_; }
    // Any style without kHorizontal counts as vertical.
    bool isStyleHorizontal() const { return (style_ & kHorizontal) != 0; }
    bool isInverseStyle() const { return (style_ & (kRight | kBottom)) != 0; }
    virtual void setMode(Mode mode) { mode_ = mode; }
    Mode getMode() const { return mode_; }
    // Sets the mode that newly constructed sliders start in.
    static void setGlobalMode(Mode mode) { global_mode_ = mode; }

    virtual void setOffsetHandle(const CPoint& val);
    CPoint getOffsetHandle() const { return offset_handle_; }
    // Modifier held for fine adjustment (dragging and wheel move zoomFactor times slower).
    virtual void setZoomFactor(float val) { zoom_factor_ = val; }
    float getZoomFactor() const { return zoom_factor_; }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    // A wheel gesture still open ends when the slider leaves the tree.
    bool removed(CView* parent) override;

    // While held, it divides drag movement by zoom_factor_ and cuts wheel steps to a tenth.
    static constexpr std::int32_t kZoomModifier = kShift;

protected:
    // The handle's rectangle for a normalised value, in the parent's coordinates.
    CRect calculateHandleRect(float normValue) const;
    // Returns the pointer coordinate that maps to the value 0, or -1 in touch mode when the press
    // misses the handle. It can also report the handle rectangle.
    CCoord calculateDelta(const CPoint& where, CRect* handleRect = nullptr) const;
    void setHandleSizePrivate(CCoord width, CCoord height);
    // Both private geometry setters refresh the cached bounds straight away.
    void setHandleRangePrivate(CCoord range) { range_handle_ = range; updateInternalHandleValues(); }
    void setHandleMinPosPrivate(CCoord pos) { min_pos_ = pos; updateInternalHandleValues(); }
    // Must run after any change of style, handle offset, start position, travel length or handle
    // size.
    void updateInternalHandleValues();
    void onMouseWheelEditing();

    std::int32_t style_ = kLeft | kHorizontal;
    Mode mode_;
    CPoint offset_handle_;
    // Start of travel along the axis, relative to the view's edge.
    CCoord min_pos_ = 0;
    // Travel length in pixels; at 0, dragging changes nothing.
    CCoord range_handle_ = 0;
    // min_tmp_ and max_tmp_ are cached clamping bounds for the handle rectangle.
    CCoord min_tmp_ = 0;
    CCoord max_tmp_ = 0;
    CPoint handle_size_;
    float zoom_factor_ = 10.f;
    // Drag state.
    CCoord delta_ = 0;
    // The value at the press, restored by onMouseCancel.
    float start_value_ = 0;
    // Anchor for fine adjustment; getMin() - 1 means it is not set yet.
    float old_value_norm_ = 0;
    // Buttons at the last re-anchor, used to notice modifier changes.
    CButtonState old_button_;
    // Non-null only while a wheel gesture is open.
    SharedPointer<CVSTGUITimer> wheel_edit_timer_;

    static Mode global_mode_;
};

class CSlider : public CSliderBase {
public:
    // kDrawInverted flips the fill fraction of kDrawValue.
    enum DrawStyle { kDrawFrame = 1 << 0, kDrawBack = 1 << 1, kDrawValue = 1 << 2, kDrawValueFromCenter = 1 << 3,
                     kDrawInverted = 1 << 4 };

    // Takes the start and end of travel as absolute positions in the parent's coordinates.
    CSlider(const CRect& size, IControlListener* listener, std::int32_t tag, std::int32_t iMinPos,
            std::int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
            const std::int32_t style = kLeft | kHorizontal);
    // Takes the handle offset and travel length relative to the view.
    CSlider(const CRect& rect, IControlListener* listener, std::int32_t tag, const CPoint& offsetHandle,
            std::int32_t rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
            const std::int32_t style = kLeft | kHorizontal);
    CSlider(const CSlider& slider);
    ~CSlider() noexcept override;

    virtual void setHandle(CBitmap* handle);
    CBitmap* getHandle() const { return handle_; }
    // Source offset of the background bitmap.
    virtual void setOffset(const CPoint& val) { offset_ = val; }
    CPoint getOffset() const { return offset_; }
    virtual void setDrawStyle(std::int32_t style) { draw_style_ = style; setDirty(true); }
    std::int32_t getDrawStyle() const { return draw_style_; }
    virtual void setFrameWidth(CCoord width) { frame_width_ = width; setDirty(true); }
    virtual void setFrameColor(CColor color) { frame_color_ = color; setDirty(true); }
    virtual void setBackColor(CColor color) { back_color_ = color; setDirty(true); }
    virtual void setValueColor(CColor color) { value_color_ = color; setDirty(true); }

    void draw(CDrawContext* context) override;

    CLASS_METHODS(CSlider, CControl)

private:
    SharedPointer<CBitmap> handle_;
    CPoint offset_;
    // At 0 none of the shapes are drawn, only the bitmaps.
    std::int32_t draw_style_ = 0;
    CCoord frame_width_ = 1.;
    CColor frame_color_ = kGreyCColor;
    CColor back_color_ = kBlackCColor;
    CColor value_color_ = kWhiteCColor;
};

class CHorizontalSlider : public CSlider {
public:
    // The horizontal bit is forced; the default kLeft puts the value 0 at the left.
    CHorizontalSlider(const CRect& size, IControlListener* listener, std::int32_t tag, std::int32_t iMinPos,
                      std::int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                      const std::int32_t style = kLeft);
    CHorizontalSlider(const CRect& rect, IControlListener* listener, std::int32_t tag, const CPoint& offsetHandle,
                      std::int32_t rangeHandle, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0), const std::int32_t style = kLeft);

    CLASS_METHODS(CHorizontalSlider, CSlider)
};

class CVerticalSlider : public CSlider {
public:
    // The default kBottom makes the slider inverse, with the value 0 at the bottom.
    CVerticalSlider(const CRect& size, IControlListener* listener, std::int32_t tag, std::int32_t iMinPos,
                    std::int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                    const std::int32_t style = kBottom);

    CLASS_METHODS(CVerticalSlider, CSlider)
};

} // namespace VSTGUI
