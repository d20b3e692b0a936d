#pragma once
// The arithmetic between Photoshop's channel samples and the effect's floats:
// sample scalings both ways, the preview's reduced size and its 2 × 2 average.
#include "theme/color_argb.h"
#include "theme/pixel_simd.h"

#include <algorithm>
#include <array>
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
// as itself.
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

// 16-bit level 0 reads as 0, half a level above where the scaling would put
// it, so it lies exactly on the halfway mark to level 1 (0.5 here), where the
// slightest rise from the colour table would tip it over. Levels 0 and 1 are
// parted instead at the midpoint of what they read as.
inline constexpr float level0_upper_bound16 = 0.75f;

inline std::uint16_t sample16_from_unit(float f) noexcept
{
    const float x = (clamp_unit(f) * 327675.0f + 5.0f) * 0.1f;
    if (x < level0_upper_bound16)
        return 0;
    return std::uint16_t(std::min<std::int32_t>(max_sample16, nearest_sample(x)));
}

// A whole pixel's four lanes at once, as the scalar forms above give them
// lane by lane: the SSE2 form takes the same single-precision steps (a NaN
// clamps to 0 in both), and a test holds the two bit for bit.
inline std::array<std::int32_t, 4> pixel_samples_portable(const tColorARGB& p, int depth) noexcept
{
    const float lanes[4] = {p.a, p.r, p.g, p.b};
    std::array<std::int32_t, 4> out{};
    for (int k = 0; k < 4; ++k)
        out[std::size_t(k)] = depth == 16 ? sample16_from_unit(lanes[k]) : sample8_from_unit(lanes[k]);
    return out;
}

inline tColorARGB pixel_units16_portable(float a, std::uint16_t r, std::uint16_t g, std::uint16_t b) noexcept
{
    return {a, unit_from_sample16(r), unit_from_sample16(g), unit_from_sample16(b)};
}

#if HUEDIAL_HAVE_SSE2

HUEDIAL_PIXEL_INLINE std::array<std::int32_t, 4> pixel_samples(const tColorARGB& p, int depth) noexcept
{
    const __m128 c = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(&p.a), _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128 x = depth == 16 ? _mm_mul_ps(_mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(327675.0f)), _mm_set1_ps(5.0f)),
                                              _mm_set1_ps(0.1f))
                                 : _mm_mul_ps(c, _mm_set1_ps(255.0f));
    const __m128 t = _mm_sub_ps(x, _mm_set1_ps(0.5f));
    const __m128i i = _mm_cvttps_epi32(t);
    // Where t lies above its truncation, one more (the compare gives -1 there).
    __m128i rounded = _mm_sub_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(t, _mm_cvtepi32_ps(i))));
    if (depth == 16)
        rounded = _mm_andnot_si128(_mm_castps_si128(_mm_cmplt_ps(x, _mm_set1_ps(level0_upper_bound16))), rounded);
    std::array<std::int32_t, 4> out;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data()), rounded);
    return out;
}

HUEDIAL_PIXEL_INLINE tColorARGB pixel_units16(float a, std::uint16_t r, std::uint16_t g, std::uint16_t b) noexcept
{
    const __m128 v = _mm_cvtepi32_ps(_mm_setr_epi32(0, r, g, b));
    const __m128 u = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(v, _mm_set1_ps(10.0f)), _mm_set1_ps(5.0f)),
                                _mm_set1_ps(327675.0f));
    tColorARGB out;
    _mm_storeu_ps(&out.a, _mm_min_ps(_mm_max_ps(u, _mm_setzero_ps()), _mm_set1_ps(1.0f)));
    out.a = a;
    return out;
}

#else

inline std::array<std::int32_t, 4> pixel_samples(const tColorARGB& p, int depth) noexcept
{
    return pixel_samples_portable(p, depth);
}

inline tColorARGB pixel_units16(float a, std::uint16_t r, std::uint16_t g, std::uint16_t b) noexcept
{
    return pixel_units16_portable(a, r, g, b);
}

#endif

// One output sample from its 2 × 2 block of the double-size read.
template <typename sample_t>
inline sample_t average_2x2(const sample_t* top, const sample_t* bottom, std::size_t x) noexcept
{
    return sample_t((std::uint32_t(top[2 * x]) + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) >> 2);
}

} // namespace vx1
