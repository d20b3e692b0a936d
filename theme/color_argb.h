#pragma once
// tColorARGB itself belongs to the framework (a component's process_pixel
// takes one); the theme engine adds the clamp its colour maths uses.
#include "framework/color_argb.h"

namespace vx1 {

// The one clamp of the colour maths. The comparisons are written so that a NaN
// value comes out as `low`.
inline float clamp(float value, float low, float high)
{
    const float raised = value > low ? value : low;
    return high < raised ? high : raised;
}

} // namespace vx1
