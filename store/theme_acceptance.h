#pragma once
// What every theme must be before the store keeps it, whether it came from
// a theme.json folder or from the theme server: self-consistent (anchors
// apart on the wheel, at least two of them), small enough for a project's
// theme state, which holds max_anchors anchors and the post-processing
// table, and with a wheel image the editor can show.
#include <cstdint>
#include <string>

#include "theme/tintset.h"

namespace vx1 {

// A wheel image is a whole PNG file of a square image, at most this many
// pixels a side (the editor shows it on a pad of 678 pixels a side).
inline constexpr std::uint32_t max_wheel_image_side = 4096;

// Empty when the theme may be kept, else the reason in English.
std::string theme_refusal(const tintset_v1& theme);

// Empty when the bytes may be a theme's wheel image (none at all may: the
// editor then shows its theme-unavailable image), else why not in English.
std::string wheel_image_refusal(const char* bytes, std::uint64_t size);

} // namespace vx1
