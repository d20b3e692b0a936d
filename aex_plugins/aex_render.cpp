#include "aex_plugins/aex_render.h"

#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_instance.h"
#include "aex_plugins/aex_parameter_mapping.h"
#include "aex_plugins/host_pixel.h"
#include "platform/ae/suite_handler.h"
#include "theme/effect/huedial.h"

namespace vx1 {
namespace {

// One pixel's trip through the effect: in, process_pixel, out.
template <typename pixel_t>
HUEDIAL_PIXEL_INLINE PF_Err iterate_pixel(void* refcon, A_long x, A_long y, const pixel_t* in, pixel_t* out)
{
    auto* component = static_cast<icomponent_v1*>(refcon);
    tColorARGB o;
    component->process_pixel(x, y, host_to_argb(*in), o);
    argb_to_host(o, *out);
    return PF_Err_NONE;
}

// The same trip for the effect of this module, known at frame start: its
// process_pixel is called without the virtual dispatch and inlined, so the
// colour goes from the table lookup to the output scaling in registers.
template <typename pixel_t>
HUEDIAL_PIXEL_INLINE PF_Err iterate_effect_pixel(void* refcon, A_long x, A_long y, pixel_t* in, pixel_t* out)
{
    auto* effect = static_cast<huedial*>(refcon);
    tColorARGB o;
    effect->huedial::process_pixel(x, y, host_to_argb(*in), o);
    argb_to_host(o, *out);
    return PF_Err_NONE;
}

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
    if (auto* effect = dynamic_cast<huedial*>(&component)) {
        if (output->world_flags & PF_WorldFlag_DEEP)
            return in_data->utils->iterate16(in_data, 0, lines, source, nullptr, effect,
                                             iterate_effect_pixel<PF_Pixel16>, output);
        return in_data->utils->iterate(in_data, 0, lines, source, nullptr, effect, iterate_effect_pixel<PF_Pixel>,
                                       output);
    }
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
