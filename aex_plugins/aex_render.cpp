#include "aex_plugins/aex_render.h"

#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_instance.h"
#include "aex_plugins/aex_parameter_mapping.h"
#include "platform/ae/suite_handler.h"

#include <algorithm>

namespace vx1 {
namespace {

constexpr float from_8bit = 1.0f / 255.0f;
constexpr float to_8bit = 255.0f;
// The host's 16-bit pixels run to 32768; this system scales them by 32767.
constexpr float from_16bit = 1.0f / 32767.0f;
constexpr float to_16bit = 32767.0f;
// Full-scale 16-bit alpha (32768) as a float, so that it survives the trip.
constexpr float max_16bit_unit = 32768.0f / 32767.0f;

// Values outside the range (a theme's tables could carry them) and NaN are
// clamped before scaling, so they cannot wrap around in the stored bits.
// Written as max then min so that it compiles without branches; a NaN in v
// comes out as 0.
inline float clamp_unit(float v, float hi) { return std::min(std::max(0.0f, v), hi); }

// Alpha comes back from the effect as it went in; rounding (where colours are
// truncated) brings every host alpha back to its own value, which truncation
// does not do for all 16-bit values (513 would come back as 512).
constexpr float alpha_rounding = 0.5f;

// Every 8-bit value as the float the effect receives (value × 1/255).
struct byte_unit_table {
    float value[256];
    constexpr byte_unit_table() : value()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = float(i) * from_8bit;
    }
};
constexpr byte_unit_table byte_unit;

} // namespace

PF_Err iterate_pixel8(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out)
{
    auto* component = static_cast<icomponent_v1*>(refcon);
    tColorARGB i{byte_unit.value[in->alpha], byte_unit.value[in->red], byte_unit.value[in->green],
                 byte_unit.value[in->blue]};
    tColorARGB o;
    component->process_pixel(x, y, i, o);
    out->alpha = std::uint8_t(clamp_unit(o.a, 1.0f) * to_8bit + alpha_rounding);
    out->red = std::uint8_t(clamp_unit(o.r, 1.0f) * to_8bit);
    out->green = std::uint8_t(clamp_unit(o.g, 1.0f) * to_8bit);
    out->blue = std::uint8_t(clamp_unit(o.b, 1.0f) * to_8bit);
    return PF_Err_NONE;
}

PF_Err iterate_pixel16(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out)
{
    auto* component = static_cast<icomponent_v1*>(refcon);
    tColorARGB i{float(in->alpha) * from_16bit, float(in->red) * from_16bit,
                 float(in->green) * from_16bit, float(in->blue) * from_16bit};
    tColorARGB o;
    component->process_pixel(x, y, i, o);
    out->alpha = std::uint16_t(clamp_unit(o.a, max_16bit_unit) * to_16bit + alpha_rounding);
    out->red = std::uint16_t(clamp_unit(o.r, max_16bit_unit) * to_16bit);
    out->green = std::uint16_t(clamp_unit(o.g, max_16bit_unit) * to_16bit);
    out->blue = std::uint16_t(clamp_unit(o.b, max_16bit_unit) * to_16bit);
    return PF_Err_NONE;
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

PF_Err aex_frame_setup(PF_InData* in_data, PF_ParamDef* params[])
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    aex_instance instance(in_data, suites);
    if (!instance.complete())
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    icomponent_v1& component = *instance.component();
    std::lock_guard lock(render_mutex());
    int count = component.get_parameter_count();
    for (int i = 0; params && i < count; ++i) {
        if (in_data->num_params > 0 && i + 1 >= in_data->num_params)
            break;
        if (params[i + 1])
            copy_definition_to_component(component, *params[i + 1]);
    }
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
