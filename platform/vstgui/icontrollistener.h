#pragma once
#include "platform/vstgui/cbuttonstate.h"

#include <cstdint>

namespace VSTGUI {

class CControl;

// Told of a control's value changes and of the beginning and end of each gesture.
class IControlListener {
public:
    virtual ~IControlListener() noexcept = default;
    virtual void valueChanged(CControl* pControl) = 0;
    // A click with a modifier or the right button; non-zero keeps it from the control.
    virtual std::int32_t controlModifierClicked(CControl* /*pControl*/, CButtonState /*button*/) { return 0; }
    virtual void controlBeginEdit(CControl* /*pControl*/) {}
    virtual void controlEndEdit(CControl* /*pControl*/) {}
    virtual void controlTagWillChange(CControl* /*pControl*/) {}
    virtual void controlTagDidChange(CControl* /*pControl*/) {}
};

} // namespace VSTGUI
