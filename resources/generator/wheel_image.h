#pragma once
// The background of the built-in theme's wheel: a hue wheel whose colours at
// each angle are graded by the theme at that angle, more strongly toward the
// rim, as the editor's handle would apply them.
#include <cstddef>
#include <string>
#include <vector>

#include "theme/tintset.h"

namespace vx1::builtin {

// Twice the editor's logical wheel size.
inline constexpr std::size_t wheel_image_size = 678;

// RGBA rows, top to bottom, wheel_image_size square; transparent outside the disc.
std::vector<unsigned char> draw_wheel(const tintset_v1& theme);

// The PNG file bytes of such an image; empty on failure.
std::vector<char> encode_png(const std::vector<unsigned char>& rgba, std::size_t width, std::size_t height);

} // namespace vx1::builtin
