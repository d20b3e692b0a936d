#pragma once
// The built-in sample: a colour chart with a hue and lightness field, a
// saturation ramp and a grey ramp, so every part of a theme shows.
#include "hosts/render/png_file.h"

namespace aehost {

inline constexpr std::uint32_t colour_chart_width = 960;
inline constexpr std::uint32_t colour_chart_height = 540;

rgba_image make_colour_chart(std::uint32_t width = colour_chart_width,
                             std::uint32_t height = colour_chart_height);

} // namespace aehost
