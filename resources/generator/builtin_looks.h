#pragma once
// The seven grades of the built-in theme, one per anchor around the wheel.
#include <array>

namespace vx1::builtin {

struct rgb {
    double r, g, b;
};

struct look {
    const char* name;
    float angle;       // anchor angle on the wheel, degrees
    double target_hue; // HSL hue (degrees) that colourful tones are drawn toward
    double hue_pull;   // fraction of the way toward target_hue, for fully colourful tones
    double saturation; // extra saturation near target_hue (less far from it)
    double contrast;   // mix toward a smooth S-curve, 0 = none
    rgb shadow_tint;   // direction of the shadow tint
    rgb highlight_tint;
    double tint;       // size of the tints at their strongest
};

// Ordered by angle: warm, golden, green, teal, cool blue, violet, rose.
const std::array<look, 7>& looks();

// The graded colour of an input colour, channels 0..1. Black and white stay
// put and greys move by at most `tint`, so neutrals stay close to neutral.
rgb grade(const look& l, rgb in);

} // namespace vx1::builtin
