/*
 * Sliders map a normalised value to a handle position along a pixel range and back. CSliderBase
 * holds the geometry as a start position, a travel length and a handle size, plus cached clamping
 * bounds that updateInternalHandleValues recomputes after the style or any of those values change.
 * Mouse drags turn the pointer coordinate into a value through the offset that calculateDelta
 * returns, while wheel and arrow keys add steps of getWheelInc. Each of these paths brackets its
 * changes with beginEdit and endEdit. CSlider adds a handle bitmap and optional filled shapes for
 * drawing, and the horizontal and vertical subclasses only force the orientation bit.
 */
#include "platform/vstgui/cslider.h"

#include "platform/vstgui/cbitmap.h"
#include "platform/vstgui/cvstguitimer.h"

namespace VSTGUI {

namespace {
// A wheel gesture ends this long after its last step.
constexpr std::uint32_t kWheelEditEndMs = 500;
} // namespace

// Only the constructor reads this, so setGlobalMode affects sliders built after the call, not
// existing ones.
CSliderBase::Mode CSliderBase::global_mode_ = CSliderBase::kFreeClickMode;

CSliderBase::CSliderBase(const CRect& size, IControlListener* listener, std::int32_t tag)
    : CControl(size, listener, tag), mode_(global_mode_)
{
}

CSliderBase::CSliderBase(const CSliderBase& s)
    : CControl(s),
      style_(s.style_),
      mode_(s.mode_),
      offset_handle_(s.offset_handle_),
      min_pos_(s.min_pos_),
      range_handle_(s.range_handle_),
      min_tmp_(s.min_tmp_),
      max_tmp_(s.max_tmp_),
      handle_size_(s.handle_size_),
      zoom_factor_(s.zoom_factor_)
{
}

CSliderBase::~CSliderBase() noexcept
{
    // A pending wheel timer must not fire into a destroyed slider, so it is stopped here.
    if (wheel_edit_timer_)
        wheel_edit_timer_->stop();
}

void CSliderBase::setStyle(std::int32_t style)
{
    style_ = style;
    // Switching orientation changes which axis the cached bounds come from, so they are
    // recomputed.
    updateInternalHandleValues();
    setDirty(true);
}

void CSliderBase::setOffsetHandle(const CPoint& val)
{
    offset_handle_ = val;
    updateInternalHandleValues();
    setDirty(true);
}

void CSliderBase::setHandleSizePrivate(CCoord width, CCoord height)
{
    handle_size_ = CPoint(width, height);
    updateInternalHandleValues();
}

// Caches the clamping bounds for calculateHandleRect in view-local pixels. With offset 0, min_pos_
// 10, range 100 and a 20-pixel handle, min_tmp_ is 10 and max_tmp_ is 130, the far edge of the
// handle at the end of travel.
void CSliderBase::updateInternalHandleValues()
{
    if (isStyleHorizontal()) {
        min_tmp_ = offset_handle_.x + min_pos_;
        max_tmp_ = min_tmp_ + range_handle_ + handle_size_.x;
    } else {
        min_tmp_ = offset_handle_.y + min_pos_;
        max_tmp_ = min_tmp_ + range_handle_ + handle_size_.y;
    }
}

void CSliderBase::setViewSize(const CRect& rect, bool doInvalid)
{
    CControl::setViewSize(rect, doInvalid);
    updateInternalHandleValues();
}

bool CSliderBase::removed(CView* parent)
{
    if (wheel_edit_timer_) {
        wheel_edit_timer_->stop();
        wheel_edit_timer_ = nullptr;
        // Holds a reference to the slider for the duration of endEdit, so a release triggered
        // inside it cannot destroy the object before the call returns.
        SharedPointer<CSliderBase> guard(this);
        endEdit();
    }
    return CControl::removed(parent);
}

CRect CSliderBase::calculateHandleRect(float normValue) const
{
    // Inverse styles flip the value so that 0 sits at the right or bottom end.
    if (isInverseStyle())
        normValue = 1.f - normValue;
    CRect r;
    if (isStyleHorizontal()) {
        r.top = offset_handle_.y;
        r.bottom = r.top + handle_size_.y;
        r.left = offset_handle_.x + min_pos_ + normValue * range_handle_;
        // The clamps only act for values outside 0..1. With the numbers above, 0.5 gives a local
        // left of 60 and a right of 80, which are then offset by the view's origin.
        r.left = r.left < min_tmp_ ? min_tmp_ : r.left;
        r.right = r.left + handle_size_.x;
        r.right = r.right > max_tmp_ ? max_tmp_ : r.right;
    } else {
        r.left = offset_handle_.x;
        r.right = r.left + handle_size_.x;
        r.top = offset_handle_.y + min_pos_ + normValue * range_handle_;
        r.top = r.top < min_tmp_ ? min_tmp_ : r.top;
        r.bottom = r.top + handle_size_.y;
        r.bottom = r.bottom > max_tmp_ ? max_tmp_ : r.bottom;
    }
    r.offset(getViewSize().left, getViewSize().top);
    return r;
}

// The coordinate that maps to the value 0 under the mouse: free click puts the
// handle's centre at the click; touch modes keep the grab point on the handle.
CCoord CSliderBase::calculateDelta(const CPoint& where, CRect* handleRect) const
{
    const bool h = isStyleHorizontal();
    CCoord result = (h ? getViewSize().left + offset_handle_.x : getViewSize().top + offset_handle_.y) + min_pos_;
    if (mode_ != kFreeClickMode) {
        CRect rect = calculateHandleRect(getValueNormalized());
        float normValue = getValueNormalized();
        if (isInverseStyle())
            normValue = 1.f - normValue;
        // The handle's current position is truncated to whole pixels before the grab offset is
        // taken.
        CCoord actualPos = result + static_cast<std::int32_t>(normValue * range_handle_);
        // Touch mode accepts only presses on the handle and signals a miss with -1.
        if (mode_ == kTouchMode && !rect.pointInside(where))
            return -1;
        // The result becomes the press coordinate minus the handle's scaled position, so a first
        // move at the same point yields the current value back.
        result += (h ? where.x : where.y) - actualPos;
        if (handleRect)
            *handleRect = rect;
    } else {
        // Worked: view left 0, offset 0, min_pos_ 10 and a 20-pixel handle give 19. A click at x
        // 69 with range 100 then maps to (69 - 19) / 100 = 0.5.
        result += (h ? handle_size_.x : handle_size_.y) / 2 - 1;
    }
    return result;
}

CMouseEventResult CSliderBase::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // A default-value press, as reported by checkDefaultValue, ends here without starting a drag.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    delta_ = calculateDelta(where);
    // Only touch mode rejects a press, after calculateDelta reported that it missed the handle.
    if (delta_ < 0 && mode_ == kTouchMode)
        return kMouseEventNotHandled;
    start_value_ = getValue();
    // One below the minimum marks that onMouseMoved has not yet recorded a fine-adjustment anchor.
    old_value_norm_ = getMin() - 1;
    old_button_ = buttons;
    beginEdit();
    if (mode_ != kFreeClickMode)
        return kMouseEventHandled;
    // In free-click mode the handle jumps to the press at once; the touch modes wait for the first
    // move.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSliderBase::onMouseUp(CPoint&, const CButtonState&)
{
    // The isEditing check keeps endEdit paired with the beginEdit from onMouseDown.
    if (isEditing())
        endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CSliderBase::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || !isEditing())
        return kMouseEventNotHandled;
    // A zero travel length would divide by zero below.
    if (range_handle_ == 0)
        return kMouseEventHandled;
    if (old_value_norm_ == getMin() - 1)
        old_value_norm_ = getValueNormalized();
    // While the modifier stays held with unchanged buttons, old_value_norm_ keeps the value from
    // the moment it was anchored. A new button state with the modifier re-anchors it, and moves
    // without the modifier track the current value.
    if ((old_button_ != buttons) && (buttons & kZoomModifier)) {
        old_value_norm_ = getValueNormalized();
        old_button_ = buttons;
    } else if (!(buttons & kZoomModifier)) {
        old_value_norm_ = getValueNormalized();
    }
    float normValue = static_cast<float>(((isStyleHorizontal() ? where.x : where.y) - delta_) / range_handle_);
    if (isInverseStyle())
        normValue = 1.f - normValue;
    // Worked: zoom factor 10, anchor 0.5 and the pointer at 0.7 give 0.5 + 0.2 / 10 = 0.52.
    if (buttons & kZoomModifier)
        normValue = old_value_norm_ + ((normValue - old_value_norm_) / zoom_factor_);
    setValueNormalized(normValue);
    // Listeners and repaint follow only when the set left the control marked dirty.
    if (isDirty()) {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSliderBase::onMouseCancel()
{
    if (isEditing()) {
        // Restores the value from the press, so a cancelled drag leaves no change.
        setValue(start_value_);
        if (isDirty()) {
            valueChanged();
            invalid();
        }
        endEdit();
    }
    return kMouseEventHandled;
}

// Wheel steps form one gesture that ends a moment after the last step.
void CSliderBase::onMouseWheelEditing()
{
    // The first step opens an edit and creates a timer whose expiry closes it. Later steps restart
    // the countdown, so steps less than kWheelEditEndMs apart stay one edit.
    if (!wheel_edit_timer_) {
        beginEdit();
        wheel_edit_timer_ = owned(new CVSTGUITimer(
            [this](CVSTGUITimer* t) {
                t->stop();
                // This local reference keeps the timer alive while its own callback runs after the
                // member is cleared.
                SharedPointer<CVSTGUITimer> keep = wheel_edit_timer_;
                wheel_edit_timer_ = nullptr;
                endEdit();
            },
            kWheelEditEndMs, true));
    } else {
        wheel_edit_timer_->stop();
        wheel_edit_timer_->start();
    }
}

bool CSliderBase::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance,
                          const CButtonState& buttons)
{
    if (!getMouseEnabled())
        return false;
    onMouseWheelEditing();
    float d = distance;
    // The inverse style and the inverted-wheel flag each flip the direction, so both together
    // cancel out.
    if (isInverseStyle())
        d = -d;
    if (buttons & kMouseWheelInverted)
        d = -d;
    float normValue = getValueNormalized();
    // With getWheelInc at 0.1, a step of 1 adds 0.1, or 0.01 with the zoom modifier.
    if (buttons & kZoomModifier)
        normValue += 0.1f * d * getWheelInc();
    else
        normValue += d * getWheelInc();
    setValueNormalized(normValue);
    if (isDirty()) {
        invalid();
        valueChanged();
    }
    return true;
}

std::int32_t CSliderBase::onKeyDown(VstKeyCode& keyCode)
{
    // Shift gives one tenth of the wheel increment.
    float step = (keyCode.modifier & MODIFIER_SHIFT) ? 0.1f * getWheelInc() : getWheelInc();
    float dir = 0;
    switch (keyCode.virt) {
    case VKEY_UP:
    case VKEY_RIGHT:
        dir = 1;
        break;
    case VKEY_DOWN:
    case VKEY_LEFT:
        dir = -1;
        break;
    // Any other key returns -1 and leaves the event unhandled.
    default:
        return -1;
    }
    if (isInverseStyle())
        dir = -dir;
    // Each key press forms a complete edit of its own.
    beginEdit();
    setValueNormalized(getValueNormalized() + dir * step);
    if (isDirty()) {
        invalid();
        valueChanged();
    }
    endEdit();
    return 1;
}

CSlider::CSlider(const CRect& size, IControlListener* listener, std::int32_t tag, std::int32_t iMinPos,
                 std::int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                 const std::int32_t style)
    : CSliderBase(size, listener, tag), offset_(offset)
{
    // style_ is set before setHandle and min_pos_ so that isStyleHorizontal picks the right axis.
    style_ = style;
    if (background)
        setBackground(background);
    setHandle(handle);
    // iMinPos and iMaxPos are parent coordinates; min_pos_ is stored relative to the view's left
    // or top edge.
    if (isStyleHorizontal())
        min_pos_ = iMinPos - getViewSize().left;
    else
        min_pos_ = iMinPos - getViewSize().top;
    // Worked: iMinPos 110, iMaxPos 210 and a view left of 100 give min_pos_ 10 and a range of 100.
    range_handle_ = static_cast<CCoord>(iMaxPos) - iMinPos;
    // Runs last so the cached bounds are recomputed once every geometry field is set.
    setOffsetHandle(CPoint(0, 0));
}

CSlider::CSlider(const CRect& rect, IControlListener* listener, std::int32_t tag, const CPoint& offsetHandle,
                 std::int32_t rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset,
                 const std::int32_t style)
    : CSliderBase(rect, listener, tag), offset_(offset)
{
    style_ = style;
    if (background)
        setBackground(background);
    setHandle(handle);
    range_handle_ = rangeHandle;
    // Runs after the range is set, so the cached bounds include it.
    setOffsetHandle(offsetHandle);
}

CSlider::CSlider(const CSlider& s)
    : CSliderBase(s),
      handle_(s.handle_),
      offset_(s.offset_),
      draw_style_(s.draw_style_),
      frame_width_(s.frame_width_),
      frame_color_(s.frame_color_),
      back_color_(s.back_color_),
      value_color_(s.value_color_)
{
}

CSlider::~CSlider() noexcept = default;

// The handle size follows the bitmap, or is zero without one.
void CSlider::setHandle(CBitmap* handle)
{
    handle_ = handle;
    if (handle_)
        setHandleSizePrivate(handle_->getWidth(), handle_->getHeight());
    else
        setHandleSizePrivate(0, 0);
    setDirty(true);
}

void CSlider::draw(CDrawContext* context)
{
    // Shapes are drawn first, so the background bitmap and the handle land on top of them.
    if (draw_style_ != 0) {
        CRect r(getViewSize());
        context->setDrawMode(kAliasing);
        if (draw_style_ & kDrawBack) {
            context->setFillColor(back_color_);
            context->drawRect(r, kDrawFilled);
        }
        if (draw_style_ & kDrawValue) {
            CRect v(r);
            float n = getValueNormalized();
            if (draw_style_ & kDrawInverted)
                n = 1.f - n;
            // Horizontal sliders fill from the left, vertical ones from the bottom. Worked: a
            // value of 0.25 on a 200-wide horizontal slider fills 50 pixels, or 150 with
            // kDrawInverted.
            if (isStyleHorizontal())
                v.right = v.left + v.getWidth() * n;
            else
                v.top = v.bottom - v.getHeight() * n;
            context->setFillColor(value_color_);
            context->drawRect(v, kDrawFilled);
        }
        if (draw_style_ & kDrawFrame) {
            context->setFrameColor(frame_color_);
            context->setLineWidth(frame_width_);
            context->drawRect(r, kDrawStroked);
        }
    }
    if (CBitmap* bg = getDrawBackground())
        bg->draw(context, getViewSize(), offset_);
    if (handle_)
        handle_->draw(context, calculateHandleRect(getValueNormalized()));
    setDirty(false);
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, IControlListener* listener, std::int32_t tag,
                                     std::int32_t iMinPos, std::int32_t iMaxPos, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, const std::int32_t style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, (style & ~kVertical) | kHorizontal)
{
}

CHorizontalSlider::CHorizontalSlider(const CRect& rect, IControlListener* listener, std::int32_t tag,
                                     const CPoint& offsetHandle, std::int32_t rangeHandle, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, const std::int32_t style)
    : CSlider(rect, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style & ~kVertical) | kHorizontal)
{
}

CVerticalSlider::CVerticalSlider(const CRect& size, IControlListener* listener, std::int32_t tag,
                                 std::int32_t iMinPos, std::int32_t iMaxPos, CBitmap* handle, CBitmap* background,
                                 const CPoint& offset, const std::int32_t style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, (style & ~kHorizontal) | kVertical)
{
}

} // namespace VSTGUI
