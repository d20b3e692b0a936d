#pragma once
// A frame's worth of every toolkit control, for the demo tool and the benchmark.
#include "platform/vstgui/vstgui.h"

namespace VSTGUI::Demo {

// Logical size of the demo content.
constexpr CCoord kWidth = 1024;
constexpr CCoord kHeight = 528;

// Fills frame (kWidth x kHeight units) with controls; listener (may be null)
// hears them all.
void buildContent(CFrame* frame, IControlListener* listener);

} // namespace VSTGUI::Demo
