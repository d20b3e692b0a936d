#pragma once
// The colour grid through which the host object carries colours between the
// project's working colour space and the active viewer's: 18 levels per
// channel (0, 15, ..., 255), red outer, green middle, blue inner.
#include "aex_plugins/layer_frame_grabber.h"
#include "framework/color_argb.h"
#include "framework/image.h"

#include <cstddef>

namespace vx1 {

inline constexpr int colour_grid_levels = 18;
inline constexpr int colour_grid_step = 15;
inline constexpr std::size_t colour_grid_entries = 18 * 18 * 18;
// The single-precision float nearest to 1/255.
inline constexpr float byte_to_unit = 1.0f / 255.0f;

// Writes the 5832 identity entries {1, r·q, g·q, b·q} in grid order.
void fill_identity_grid(PF_PixelFloat* pixels);

// Replaces red, green and blue by the grid colour whose display rendering
// (display_grid, 5832 entries) comes nearest; alpha stays.
void convert_colour_on_grid(const PF_PixelFloat* display_grid, tColorARGB& colour);

// Sends img (8-bit or host 16-bit ARGB) through the viewer's transform in a
// host world; false without a viewer or when the transform fails.
bool convert_image_through_viewer(layer_frame_grabber& grabber, image& img);

} // namespace vx1
