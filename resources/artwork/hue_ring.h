#pragma once
// A ring of hues, red at the top and the hues turning clockwise as on the
// built-in theme's wheel, drawn pixel by pixel with an anti-aliased edge.
#include "resources/artwork/canvas.h"

namespace vx1::artwork {

struct ring_shape {
    double cx, cy;          // centre in pixels
    double inner, outer;    // radii in pixels
    double saturation;      // HSL, 0..1
    double lightness;       // HSL, 0..1
    double opacity = 1.0;
};

// Composites the ring over what the canvas holds.
void paint_hue_ring(canvas& target, const ring_shape& ring);

} // namespace vx1::artwork
