#include "aex_plugins/aex_render.h"

#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_instance.h"
#include "aex_plugins/aex_parameter_mapping.h"
#include "platform/ae/suite_handler.h"
#include "theme/pixel_simd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vx1 {
namespace {

constexpr float from_8bit = 1.0f / 255.0f;
constexpr float to_8bit = 255.0f;
// The host's 16-bit pixels run to 32768; this system scales them by 32767.
constexpr float from_16bit = 1.0f / 32767.0f;
constexpr float to_16bit = 32767.0f;
// Full-scale 16-bit alpha (32768) as a float, so that it survives the trip.
constexpr float max_16bit_unit = 32768.0f / 32767.0f;

// Alpha comes back from the effect as it went in; rounding (where colours are
// truncated) brings every host alpha back to its own value, which truncation
// does not do for all 16-bit values (513 would come back as 512).
constexpr float alpha_rounding = 0.5f;

// One pixel's trip through the effect (iterate_pixel below) is a template over
// the host pixel type; these are its scalings. The SSE2 form takes the same
// single-precision steps as the scalar one, lane by lane (a, r, g, b), so both
// give the same bits.
template <typename pixel_t>
struct pixel_scaling;

template <>
struct pixel_scaling<PF_Pixel> {
    static constexpr float from = from_8bit;
    static constexpr float to = to_8bit;
    static constexpr float hi = 1.0f;
};

template <>
struct pixel_scaling<PF_Pixel16> {
    static constexpr float from = from_16bit;
    static constexpr float to = to_16bit;
    static constexpr float hi = max_16bit_unit;
};

#if HUEDIAL_HAVE_SSE2

// The four components of a host pixel, widened to 32-bit integers.
inline __m128i widen(const PF_Pixel* p)
{
    std::int32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
}

inline __m128i widen(const PF_Pixel16* p)
{
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// Components are at most 255 here: the packs neither saturate nor drop bits.
inline void narrow(__m128i v, PF_Pixel* p)
{
    const __m128i words = _mm_packs_epi32(v, v);
    const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(p, &bytes, sizeof bytes);
}

// Components run to 32768, one above the signed 16-bit range: shifted down for
// the signed pack and back by flipping the top bit.
inline void narrow(__m128i v, PF_Pixel16* p)
{
    const __m128i bias = _mm_set1_epi32(0x8000);
    const __m128i words = _mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_sub_epi32(v, bias));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_xor_si128(words, _mm_set1_epi16(-0x8000)));
}

template <typename pixel_t>
inline PF_Err iterate_pixel(void* refcon, A_long x, A_long y, const pixel_t* in, pixel_t* out)
{
    using scaling = pixel_scaling<pixel_t>;
    auto* component = static_cast<icomponent_v1*>(refcon);
    tColorARGB i;
    _mm_storeu_ps(&i.a, _mm_mul_ps(_mm_cvtepi32_ps(widen(in)), _mm_set1_ps(scaling::from)));
    tColorARGB o;
    component->process_pixel(x, y, i, o);
    // Values outside the range (a theme's tables could carry them) and NaN
    // are clamped before scaling, so they cannot wrap around in the stored
    // bits: max(o, 0) keeps o only when o > 0 (a NaN becomes 0), then min
    // takes hi only when hi < o. Adding 0 leaves the colour lanes as they are.
    // The effect writes o in one 16-byte store (its table lookup is inlined),
    // so the 16-byte load here is forwarded from that store without a stall.
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(scaling::hi), _mm_max_ps(_mm_loadu_ps(&o.a), _mm_setzero_ps()));
    const __m128 scaled = _mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(scaling::to)),
                                     _mm_setr_ps(alpha_rounding, 0.0f, 0.0f, 0.0f));
    narrow(_mm_cvttps_epi32(scaled), out);
    return PF_Err_NONE;
}

#else

// Values outside the range (a theme's tables could carry them) and NaN are
// clamped before scaling, so they cannot wrap around in the stored bits. A
// NaN in v comes out as 0.
inline float clamp_unit(float v, float hi) { return std::min(std::max(0.0f, v), hi); }

template <typename pixel_t>
inline PF_Err iterate_pixel(void* refcon, A_long x, A_long y, const pixel_t* in, pixel_t* out)
{
    using scaling = pixel_scaling<pixel_t>;
    using channel_t = decltype(in->red);
    auto* component = static_cast<icomponent_v1*>(refcon);
    tColorARGB i{float(in->alpha) * scaling::from, float(in->red) * scaling::from,
                 float(in->green) * scaling::from, float(in->blue) * scaling::from};
    tColorARGB o;
    component->process_pixel(x, y, i, o);
    out->alpha = channel_t(clamp_unit(o.a, scaling::hi) * scaling::to + alpha_rounding);
    out->red = channel_t(clamp_unit(o.r, scaling::hi) * scaling::to);
    out->green = channel_t(clamp_unit(o.g, scaling::hi) * scaling::to);
    out->blue = channel_t(clamp_unit(o.b, scaling::hi) * scaling::to);
    return PF_Err_NONE;
}

#endif

} // namespace

PF_Err iterate_pixel8(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out)
{
    return iterate_pixel(refcon, x, y, in, out);
}

PF_Err iterate_pixel16(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out)
{
    return iterate_pixel(refcon, x, y, in, out);
}

PF_Err render_frame(PF_InData* in_data, icomponent_v1& component, PF_EffectWorld* source,
                    PF_EffectWorld* output)
{
    if (!output || !in_data->utils)
        return PF_Err_BAD_CALLBACK_PARAM;
    A_long lines = output->extent_hint.bottom - output->extent_hint.top;
    if (output->world_flags & PF_WorldFlag_DEEP)
        return in_data->utils->iterate16(in_data, 0, lines, source, nullptr, &component,
                                         iterate_pixel16, output);
    return in_data->utils->iterate(in_data, 0, lines, source, nullptr, &component, iterate_pixel8,
                                   output);
}

namespace {

// Copies the frame's host values into the component; true when any value of
// the component changed. The caller holds the render mutex.
bool copy_frame_values(PF_InData* in_data, icomponent_v1& component, PF_ParamDef* params[])
{
    bool changed = false;
    int count = component.get_parameter_count();
    for (int i = 0; params && i < count; ++i) {
        if (in_data->num_params > 0 && i + 1 >= in_data->num_params)
            break;
        std::shared_ptr<iparameter_v1> p = component.get_parameter_by_index(i);
        if (!p || !params[i + 1])
            continue;
        const tParameterValue before = p->get_value();
        copy_definition_to_component(component, *params[i + 1]);
        const tParameterValue after = p->get_value();
        changed = changed || std::memcmp(&before, &after, sizeof before) != 0;
    }
    return changed;
}

} // namespace

PF_Err aex_frame_setup(PF_InData* in_data, PF_ParamDef* params[])
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    aex_instance instance(in_data, suites);
    if (!instance.complete())
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    std::lock_guard lock(render_mutex());
    copy_frame_values(in_data, *instance.component(), params);
    instance.host()->handle_event(host_event_v1(host_event_type::render_begin, invalid_id));
    return PF_Err_NONE;
}

PF_Err aex_render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output)
{
    std::lock_guard lock(render_mutex());
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    aex_instance instance(in_data, suites);
    if (!instance.complete() || !params || !params[0])
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // Frames with other values may have been set up on other render threads
    // since this frame's setup: the table is rebuilt for this frame's values
    // when they are no longer the component's.
    if (copy_frame_values(in_data, *instance.component(), params))
        instance.host()->handle_event(host_event_v1(host_event_type::render_begin, invalid_id));
    PF_Err result = render_frame(in_data, *instance.component(), &params[0]->u.ld, output);
    if (result == PF_Err_NONE)
        instance.host()->handle_event(host_event_v1(host_event_type::render_result, invalid_id));
    return result;
}

PF_Err aex_frame_setdown(PF_InData* in_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    aex_instance instance(in_data, suites);
    if (!instance.complete())
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    instance.host()->handle_event(host_event_v1(host_event_type::render_end, invalid_id));
    return PF_Err_NONE;
}

} // namespace vx1
