#pragma once
// The arithmetic between Photoshop's channel samples and the effect's floats:
// sample scalings both ways, the preview's reduced size and its 2 × 2 average.
#include "theme/color_argb.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vx1 {

inline constexpr std::int32_t preview_max_side = 1400;
inline constexpr std::uint16_t max_sample16 = 32768;

struct preview_extent {
    std::int32_t width;
    std::int32_t height;
    bool reduced;
};

// The longer side is brought down to 1400 and the other scaled in proportion,
// the ratio taken in double precision and truncated.
inline preview_extent preview_size(std::int32_t width, std::int32_t height) noexcept
{
    if (width > height && width > preview_max_side)
        return {preview_max_side, std::int32_t(double(height) / double(width) * preview_max_side), true};
    if (width <= height && height > preview_max_side)
        return {std::int32_t(double(width) / double(height) * preview_max_side), preview_max_side, true};
    return {width, height, false};
}

inline float clamp_unit(float v) noexcept
{
    // A NaN compares false both ways and comes out as 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// 8-bit samples: v / 255.
inline float unit_from_sample8(std::uint8_t v) noexcept { return clamp_unit(float(v) / 255.0f); }

// 16-bit samples run to 32768: (v × 10 − 5) / 327675, so 32768 gives exactly
// 1.0 and 0 gives 0.
inline float unit_from_sample16(std::uint16_t v) noexcept
{
    return clamp_unit((float(v) * 10.0f - 5.0f) / 327675.0f);
}

// Back to samples: clamped to 0..1, then rounded to the nearest sample, a value
// exactly halfway going to the lower one. Every sample read above comes back
// as itself, 16-bit 0 included (it sits exactly halfway between 0 and 1).
inline std::int32_t nearest_sample(float x) noexcept
{
    const float t = x - 0.5f;
    const auto i = std::int32_t(t);
    return t > float(i) ? i + 1 : i;
}

inline std::uint8_t sample8_from_unit(float f) noexcept
{
    return std::uint8_t(nearest_sample(clamp_unit(f) * 255.0f));
}

inline std::uint16_t sample16_from_unit(float f) noexcept
{
    return std::uint16_t(std::min<std::int32_t>(
        max_sample16, nearest_sample((clamp_unit(f) * 327675.0f + 5.0f) * 0.1f)));
}

// One output sample from its 2 × 2 block of the double-size read.
template <typename sample_t>
inline sample_t average_2x2(const sample_t* top, const sample_t* bottom, std::size_t x) noexcept
{
    return sample_t((std::uint32_t(top[2 * x]) + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) >> 2);
}

} // namespace vx1
