/*
 * Implements the value range, gesture counting, tag changes and dirty tracking of controls. Values
 * are clamped into [min, max] by setValue, and the normalized calls map [0, 1] onto that range. A
 * default-value click runs as one beginEdit, setValue, valueChanged, endEdit gesture.
 */
#include "platform/vstgui/ccontrol.h"

#include "platform/vstgui/cbitmap.h"

namespace VSTGUI {

// Control by default; the application can assign another mask.
std::int32_t CControl::kDefaultValueModifier = kControl;

// A null background keeps the view's own, and controls take keyboard focus by default.
CControl::CControl(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* pBackground)
    : CView(size), listener_(listener), tag_(tag)
{
    if (pBackground)
        setBackground(pBackground);
    setWantsFocus(true);
}

// editing_ is not copied, so a copy starts outside any gesture.
CControl::CControl(const CControl& c)
    : CView(c),
      listener_(c.listener_),
      tag_(c.tag_),
      old_value_(c.old_value_),
      default_value_(c.default_value_),
      value_(c.value_),
      vmin_(c.vmin_),
      vmax_(c.vmax_),
      wheel_inc_(c.wheel_inc_)
{
}

CControl::~CControl() noexcept = default;

// With min 0 and max 1, 1.5 becomes 1 and -0.2 becomes 0.
void CControl::setValue(float val)
{
    if (val < getMin())
        val = getMin();
    else if (val > getMax())
        val = getMax();
    if (val != value_)
        value_ = val;
}

// With min 10 and max 20, 0.25 gives 10 * 0.25 + 10 = 12.5.
void CControl::setValueNormalized(float val)
{
    if (val > 1.f)
        val = 1.f;
    else if (val < 0.f)
        val = 0.f;
    setValue(getRange() * val + getMin());
}

float CControl::getValueNormalized() const
{
    float range = getRange();
    // A zero range returns 0 instead of dividing by zero.
    if (range == 0.f)
        return 0.f;
    return (getValue() - getMin()) / range;
}

void CControl::setTag(std::int32_t val)
{
    if (listener_)
        listener_->controlTagWillChange(this);
    tag_ = val;
    if (listener_)
        listener_->controlTagDidChange(this);
}

// A gesture keeps the control alive until it ends; nested begins report once.
void CControl::beginEdit()
{
    remember();
    if (++editing_ == 1 && listener_)
        listener_->controlBeginEdit(this);
}

void CControl::endEdit()
{
    // An unmatched endEdit does nothing, so the counter never goes below 0 and forget is not
    // called without remember.
    if (editing_ == 0)
        return;
    if (--editing_ == 0 && listener_)
        listener_->controlEndEdit(this);
    forget();
}

void CControl::valueChanged()
{
    if (listener_)
        listener_->valueChanged(this);
}

bool CControl::bounceValue()
{
    if (value_ > getMax()) {
        value_ = getMax();
        return true;
    }
    if (value_ < getMin()) {
        value_ = getMin();
        return true;
    }
    return false;
}

bool CControl::checkDefaultValue(CButtonState button)
{
    // The modifiers must match exactly, so Control with Shift does not reset.
    if (button.isLeftButton() && button.getModifierState() == kDefaultValueModifier) {
        float defValue = getDefaultValue();
        if (defValue != getValue()) {
            beginEdit();
            setValue(defValue);
            valueChanged();
            endEdit();
        }
        // Returns true even when the value was already the default, so the click counts as used.
        return true;
    }
    return false;
}

bool CControl::isDirty() const { return old_value_ != value_ || CView::isDirty(); }

void CControl::setDirty(bool val)
{
    CView::setDirty(val);
    // Forces old_value_ to differ from value_: a value of 0.3 leaves -1, and a value of -1 leaves
    // 0.
    if (val)
        old_value_ = value_ != -1.f ? -1.f : 0.f;
    else
        old_value_ = value_;
}

} // namespace VSTGUI
