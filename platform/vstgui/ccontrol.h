#pragma once
// A view with a value between a minimum and a maximum, a default value, a tag
// and a listener that hears of changes and gestures.
#include "platform/vstgui/cview.h"
#include "platform/vstgui/icontrollistener.h"

namespace VSTGUI {

class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, std::int32_t tag = 0,
             CBitmap* pBackground = nullptr);
    CControl(const CControl& c);
    ~CControl() noexcept override;

    // The modifier keys that, alone with the left button, restore the default
    // value (Control unless the application sets it).
    static std::int32_t kDefaultValueModifier;

    virtual void setValue(float val);
    virtual float getValue() const { return value_; }
    virtual void setValueNormalized(float val);
    virtual float getValueNormalized() const;
    virtual void setMin(float val) { vmin_ = val; }
    virtual float getMin() const { return vmin_; }
    virtual void setMax(float val) { vmax_ = val; }
    virtual float getMax() const { return vmax_; }
    float getRange() const { return getMax() - getMin(); }
    virtual void setOldValue(float val) { old_value_ = val; }
    virtual float getOldValue() const { return old_value_; }
    virtual void setDefaultValue(float val) { default_value_ = val; }
    virtual float getDefaultValue() const { return default_value_; }
    virtual void setTag(std::int32_t val);
    virtual std::int32_t getTag() const { return tag_; }
    virtual void setListener(IControlListener* l) { listener_ = l; }
    IControlListener* getListener() const { return listener_; }
    virtual void setWheelInc(float val) { wheel_inc_ = val; }
    virtual float getWheelInc() const { return wheel_inc_; }

    // Gestures: every beginEdit is matched by one endEdit.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing_ > 0; }
    // Reports the current value to the listener.
    virtual void valueChanged();
    // Clamps the value into [min, max]; true when it changed.
    virtual bool bounceValue();
    // Left button with exactly kDefaultValueModifier: restores the default
    // value as one gesture and answers true.
    virtual bool checkDefaultValue(CButtonState button);

    // A control is dirty while its value differs from the value last drawn.
    bool isDirty() const override;
    void setDirty(bool val = true) override;

    CLASS_METHODS(CControl, CView)

protected:
    IControlListener* listener_;
    std::int32_t tag_;
    float old_value_ = 1.f;
    float default_value_ = 0.5f;
    float value_ = 0.f;
    float vmin_ = 0.f;
    float vmax_ = 1.f;
    float wheel_inc_ = 0.1f;
    std::int32_t editing_ = 0;
};

} // namespace VSTGUI
