#pragma once
// The product's marks: the small word mark of the toolbar and the window icon.
#include "resources/artwork/canvas.h"

namespace vx1::artwork {

// "logo_small.png": a hue dial and the product name, twice the logical size.
canvas draw_logo_small(int width, int height);

// One image of the window icon, size x size pixels; each size is drawn on its
// own so the small ones stay legible.
canvas draw_window_icon(int size);

} // namespace vx1::artwork
