#pragma once
// The look of the toolkit's drawn option menus.
#include "platform/vstgui/ccolor.h"
#include "platform/vstgui/cfont.h"
#include "platform/vstgui/cpoint.h"

namespace VSTGUI {

struct GenericOptionMenuTheme {
    SharedPointer<CFontDesc> font{kNormalFont};
    CColor backgroundColor{MakeCColor(200, 200, 200, 245)};
    CColor textColor{kBlackCColor};
    CColor selectedTextColor{kWhiteCColor};
    CColor selectedBackgroundColor{MakeCColor(200, 0, 0, 255)};
    CColor disabledTextColor{kGreyCColor};
    CColor titleTextColor{MakeCColor(255, 255, 255, 255)};
    CColor separatorColor{MakeCColor(0, 0, 0, 100)};
    CPoint inset{5., 5.};
    std::uint32_t menuAnimationTime{240}; // ms of the fade-in
};

} // namespace VSTGUI
