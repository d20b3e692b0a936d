#pragma once
// A host pixel of 8 or 16 bits to the effect's float colour and back. Colours
// and alpha are rounded to the nearest level on the way out, so a colour that
// the effect leaves alone (its identity table lies up to 4e-7 below each
// level) comes back as the level it was. Values outside the range (a theme's
// tables could carry them) and NaN are clamped before scaling, so they cannot
// wrap around in the stored bits.
//
// The portable forms are the reference; on x86-64 the render uses the SSE2
// forms, which take the same single-precision steps lane by lane (a, r, g, b)
// and give the same bits.
#include "framework/color_argb.h"
#include "platform/ae/pf_in_data.h"
#include "theme/pixel_simd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vx1 {

template <typename pixel_t>
struct host_pixel_scaling;

template <>
struct host_pixel_scaling<PF_Pixel> {
    static constexpr float from = 1.0f / 255.0f;
    static constexpr float to = 255.0f;
    static constexpr float hi = 1.0f;
};

// The host's 16-bit pixels run to 32768; this system scales them by 32767,
// so that full-scale alpha (32768, as a float 32768 / 32767) survives the trip.
template <>
struct host_pixel_scaling<PF_Pixel16> {
    static constexpr float from = 1.0f / 32767.0f;
    static constexpr float to = 32767.0f;
    static constexpr float hi = 32768.0f / 32767.0f;
};

// Half a level: added before the conversion truncates, it rounds to nearest.
inline constexpr float host_pixel_rounding = 0.5f;

template <typename pixel_t>
HUEDIAL_PIXEL_INLINE tColorARGB host_to_argb_portable(const pixel_t& in)
{
    using scaling = host_pixel_scaling<pixel_t>;
    return {float(in.alpha) * scaling::from, float(in.red) * scaling::from, float(in.green) * scaling::from,
            float(in.blue) * scaling::from};
}

// max(0, v) keeps v only when v > 0, so a NaN becomes 0; min takes hi only
// when hi < v. The same comparisons as the SSE2 form.
HUEDIAL_PIXEL_INLINE float clamp_host_unit(float v, float hi)
{
    const float low = v > 0.0f ? v : 0.0f;
    return hi < low ? hi : low;
}

template <typename pixel_t>
HUEDIAL_PIXEL_INLINE void argb_to_host_portable(const tColorARGB& c, pixel_t& out)
{
    using scaling = host_pixel_scaling<pixel_t>;
    using channel_t = decltype(out.red);
    auto level = [](float v) {
        return channel_t(clamp_host_unit(v, scaling::hi) * scaling::to + host_pixel_rounding);
    };
    out.alpha = level(c.a);
    out.red = level(c.r);
    out.green = level(c.g);
    out.blue = level(c.b);
}

#if HUEDIAL_HAVE_SSE2

// The four components of a host pixel, widened to 32-bit integers.
HUEDIAL_PIXEL_INLINE __m128i widen_host_pixel(const PF_Pixel& p)
{
    std::int32_t bytes;
    std::memcpy(&bytes, &p, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
}

HUEDIAL_PIXEL_INLINE __m128i widen_host_pixel(const PF_Pixel16& p)
{
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)), _mm_setzero_si128());
}

// Components are at most 255 here: the packs neither saturate nor drop bits.
HUEDIAL_PIXEL_INLINE void narrow_host_pixel(__m128i v, PF_Pixel& p)
{
    const __m128i words = _mm_packs_epi32(v, v);
    const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(&p, &bytes, sizeof bytes);
}

// Components run to 32768, one above the signed 16-bit range: shifted down for
// the signed pack and back by flipping the top bit.
HUEDIAL_PIXEL_INLINE void narrow_host_pixel(__m128i v, PF_Pixel16& p)
{
    const __m128i bias = _mm_set1_epi32(0x8000);
    const __m128i words = _mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_sub_epi32(v, bias));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&p), _mm_xor_si128(words, _mm_set1_epi16(-0x8000)));
}

template <typename pixel_t>
HUEDIAL_PIXEL_INLINE __m128 host_to_argb_sse2(const pixel_t& in)
{
    return _mm_mul_ps(_mm_cvtepi32_ps(widen_host_pixel(in)), _mm_set1_ps(host_pixel_scaling<pixel_t>::from));
}

template <typename pixel_t>
HUEDIAL_PIXEL_INLINE void argb_to_host_sse2(__m128 c, pixel_t& out)
{
    using scaling = host_pixel_scaling<pixel_t>;
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(scaling::hi), _mm_max_ps(c, _mm_setzero_ps()));
    const __m128 scaled =
        _mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(scaling::to)), _mm_set1_ps(host_pixel_rounding));
    narrow_host_pixel(_mm_cvttps_epi32(scaled), out);
}

#endif

// The forms the render uses.
template <typename pixel_t>
HUEDIAL_PIXEL_INLINE tColorARGB host_to_argb(const pixel_t& in)
{
#if HUEDIAL_HAVE_SSE2
    tColorARGB c;
    _mm_storeu_ps(&c.a, host_to_argb_sse2(in));
    return c;
#else
    return host_to_argb_portable(in);
#endif
}

template <typename pixel_t>
HUEDIAL_PIXEL_INLINE void argb_to_host(const tColorARGB& c, pixel_t& out)
{
#if HUEDIAL_HAVE_SSE2
    // The effect writes c in one 16-byte store (its table lookup is inlined),
    // so this 16-byte load is forwarded from that store without a stall.
    argb_to_host_sse2(_mm_loadu_ps(&c.a), out);
#else
    argb_to_host_portable(c, out);
#endif
}

} // namespace vx1
