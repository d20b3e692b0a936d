/*
 * Translates between the component's parameters and the host's parameter definitions and effect
 * streams. Params setup turns component parameter i into a definition at host index i + 1, after
 * the input layer, and in Premiere Pro adds a hidden state-hash slider after them. When the user
 * changes a parameter, its definition is copied into the component. Then the host object's queue
 * of quietly changed parameters is drained, and each value is written into its definition and
 * stream through the same index mapping. Update-params-UI shows or hides each definition according
 * to the host object's enabled bits.
 */
#include "aex_plugins/aex_parameter_mapping.h"

#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_instance.h"
#include "aex_plugins/effect_factory.h"
#include "platform/ae/suite_handler.h"

#include <cstring>
#include <mutex>

namespace vx1 {
namespace {

constexpr int popup_max_choices = 15;
constexpr const char* options_button_label = "Open GUI";
constexpr const char* checkbox_label = "On";

// Cuts the name to PF_MAX_EFFECT_PARAM_NAME_LEN characters. It copies with the host's strcpy when
// one is offered, otherwise with memcpy, terminator included.
void copy_name(PF_InData* in_data, char* field, const std::string& name)
{
    std::string fitting = name.substr(0, PF_MAX_EFFECT_PARAM_NAME_LEN);
    if (in_data->utils && in_data->utils->ansi.strcpy)
        in_data->utils->ansi.strcpy(field, fitting.c_str());
    else
        std::memcpy(field, fitting.c_str(), fitting.size() + 1);
}

// Truncates rather than rounds: 1.0 gives 255, and 0.5 gives 127 because 127.5 is cut down.
std::uint8_t unit_to_byte(float v) { return std::uint8_t(int(v * 255.0f)); }

// Also sets the flag that makes the host show return_msg; the text is cut and terminated at
// PF_MAX_RETURN_MSG_LEN.
void copy_message(PF_OutData* out_data, const char* text)
{
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    std::strncpy(out_data->return_msg, text, PF_MAX_RETURN_MSG_LEN);
    out_data->return_msg[PF_MAX_RETURN_MSG_LEN] = 0;
}

// Labels the options button; a missing suite costs only the label.
void label_options_button(PF_InData* in_data, PF_OutData* out_data)
{
    SPBasicSuite* basic = in_data->pica_basicP;
    const void* suite = nullptr;
    if (!basic || basic->AcquireSuite(kPFEffectUISuite, kPFEffectUISuiteVersion1, &suite) != kSPNoError ||
        !suite) {
        copy_message(out_data, "Couldn't load Effect UI suite.");
        return;
    }
    static_cast<const PF_EffectUISuite1*>(suite)->PF_SetOptionsButtonName(in_data->effect_ref,
                                                                         options_button_label);
    if (basic->ReleaseSuite(kPFEffectUISuite, kPFEffectUISuiteVersion1) != kSPNoError)
        copy_message(out_data, "Couldn't unload Effect UI suite.");
}

// A pushed value: what goes into the definition and what goes into the stream.
struct pushed_value {
    bool changed = false;
    bool stream_receives = true;
    AEGP_StreamValue2 stream{};
};

// Writes v into def when the two differ and fills the stream value for the same type. A def whose
// type does not match v leaves changed false, so the push writes nothing.
pushed_value push_into_definition(const tParameterValue& v, PF_ParamDef& def)
{
    pushed_value out;
    switch (def.param_type) {
    case PF_Param_SLIDER:
        if (v.type != parameter_type::integral)
            break;
        out.changed = v.value.as_int != def.u.sd.value;
        if (out.changed)
            def.u.sd.value = v.value.as_int;
        out.stream.val.one_d = v.value.as_int;
        break;
    case PF_Param_POPUP: {
        if (v.type != parameter_type::integral)
            break;
        // Popup choices count from one at the range minimum: with min 2, value 4 is choice 3.
        A_long choice = v.value.as_int - v.min.as_int + 1;
        out.changed = choice != def.u.pd.value;
        if (out.changed)
            def.u.pd.value = choice;
        out.stream.val.one_d = choice;
        break;
    }
    case PF_Param_FLOAT_SLIDER:
        if (v.type != parameter_type::continuous)
            break;
        out.changed = double(v.value.as_float) != def.u.fs_d.value;
        if (out.changed)
            def.u.fs_d.value = double(v.value.as_float);
        out.stream.val.one_d = double(v.value.as_float);
        break;
    case PF_Param_CHECKBOX: {
        if (v.type != parameter_type::boolean)
            break;
        // On goes to the stream as (draw & 0xFF) + 1, a value from 1 to 256; off goes as 0.
        bool on = v.value.as_bool != 0;
        out.changed = on != (def.u.bd.value != 0);
        if (out.changed)
            def.u.bd.value = on ? 1 : 0;
        // A value the stream did not hold before, so the host sees a change.
        out.stream.val.one_d = on ? double((draw_random15() & 0xFF) + 1) : 0.0;
        break;
    }
    case PF_Param_COLOR: {
        if (v.type != parameter_type::color)
            break;
        // c holds alpha, red, green and blue in that order, matching the PF_Pixel built below.
        const float* c = v.value.as_color;
        PF_Pixel bytes{unit_to_byte(c[0]), unit_to_byte(c[1]), unit_to_byte(c[2]), unit_to_byte(c[3])};
        const PF_Pixel& old = def.u.cd.value;
        out.changed = bytes.alpha != old.alpha || bytes.red != old.red || bytes.green != old.green ||
                      bytes.blue != old.blue;
        // stream_receives compares the unit floats, not their bytes, with the old value.
        out.stream_receives = c[0] != float(old.alpha) / 255.0f || c[1] != float(old.red) / 255.0f ||
                              c[2] != float(old.green) / 255.0f || c[3] != float(old.blue) / 255.0f;
        if (out.changed)
            def.u.cd.value = bytes;
        out.stream.val.color = {c[0], c[1], c[2], c[3]};
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace

PF_ParamDef make_param_definition(PF_InData* in_data, iparameter_v1& parameter, int index,
                                  std::string& choices)
{
    // Zeroed first, so every field the type's branch leaves alone is zero, including unused union
    // members.
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.uu.id = index;
    // A hidden parameter still becomes a host parameter but gets no effect-controls UI. Supervise
    // makes the host report the user's changes.
    def.ui_flags = (parameter.get_flags() & parameter_flag::hidden) ? PF_PUI_NO_ECW_UI : PF_PUI_NONE;
    def.flags = PF_ParamFlag_SUPERVISE;
    copy_name(in_data, def.name, parameter.get_name());
    tParameterValue v = parameter.get_value();
    switch (v.type) {
    case parameter_type::continuous: {
        def.param_type = PF_Param_FLOAT_SLIDER;
        PF_FloatSliderDef& fs = def.u.fs_d;
        fs.value = fs.dephault = v.default_value.as_float;
        fs.valid_min = fs.slider_min = v.min.as_float;
        fs.valid_max = fs.slider_max = v.max.as_float;
        // A range under 100 shows two decimals, otherwise one: 0..1 gives 2, and 0..255 gives 1.
        fs.precision = (v.max.as_float - v.min.as_float < 100.0f) ? 2 : 1;
        fs.curve_tolerance = 0.05f;
        break;
    }
    case parameter_type::integral: {
        // Counted in 64 bits, so a wide int range cannot overflow the subtraction.
        std::int64_t count = std::int64_t(v.max.as_int) - v.min.as_int + 1;
        if (count > popup_max_choices) {
            def.param_type = PF_Param_SLIDER;
            PF_SliderDef& sd = def.u.sd;
            sd.value = sd.dephault = v.default_value.as_int;
            sd.valid_min = sd.slider_min = v.min.as_int;
            sd.valid_max = sd.slider_max = v.max.as_int;
            break;
        }
        def.param_type = PF_Param_POPUP;
        PF_PopupDef& pd = def.u.pd;
        // Fits an A_short, since count is at most popup_max_choices here.
        pd.num_choices = A_short(count);
        pd.dephault = A_short(v.default_value.as_int - v.min.as_int + 1);
        pd.value = pd.dephault;
        choices.clear();
        // Joins each value's text with '|'. A value whose conversion fails is skipped, and an
        // empty text adds no separator, so the texts "a", "b" and "c" give "a|b|c".
        for (std::int32_t c = v.min.as_int; c <= v.max.as_int; ++c) {
            tParameterValue choice = v;
            set_int_field(choice.value, c);
            std::string text;
            if (!parameter.value_to_string(choice, text, 2))
                continue;
            choices += text;
            if (!text.empty() && c != v.max.as_int)
                choices += '|';
        }
        // namesptr points into choices, so the caller keeps that string alive until add_param has
        // been called.
        pd.namesptr = choices.c_str();
        break;
    }
    case parameter_type::boolean:
        def.param_type = PF_Param_CHECKBOX;
        def.u.bd.value = def.u.bd.dephault = v.default_value.as_bool ? 1 : 0;
        def.u.bd.nameptr = checkbox_label;
        break;
    case parameter_type::color: {
        def.param_type = PF_Param_COLOR;
        const float* c = v.default_value.as_color;
        // The alpha byte is set to 255; only the red, green and blue parts of the default are
        // converted.
        def.u.cd.value = {255, unit_to_byte(c[1]), unit_to_byte(c[2]), unit_to_byte(c[3])};
        def.u.cd.dephault = def.u.cd.value;
        break;
    }
    default:
        def.param_type = PF_Param_RESERVED;
        break;
    }
    return def;
}

// The sum of all bytes, masked with state_hash_max: bytes {1, 2, 3} give 6 & state_hash_max, and
// an empty state gives 0.
A_long state_hash(const byte_vector& state)
{
    std::uint32_t sum = 0;
    for (std::uint8_t b : state)
        sum += b;
    return A_long(sum & std::uint32_t(state_hash_max));
}

void copy_definition_to_component(icomponent_v1& component, const PF_ParamDef& def)
{
    // A copy of the name terminated at its last byte before it is turned into an id.
    char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    std::memcpy(name, def.name, sizeof name);
    name[PF_MAX_EFFECT_PARAM_NAME_LEN] = 0;
    // The parameter is found by the id derived from the definition's name, not by its index. No
    // match, or a definition type that does not suit the parameter's value type, changes nothing.
    std::shared_ptr<iparameter_v1> p = component.get_parameter_by_id(id_from_name(name));
    if (!p)
        return;
    tParameterValue v = p->get_value();
    switch (def.param_type) {
    case PF_Param_SLIDER:
        if (v.type != parameter_type::integral)
            return;
        set_int_field(v.value, def.u.sd.value);
        break;
    case PF_Param_POPUP:
        if (v.type != parameter_type::integral)
            return;
        // The inverse of the popup mapping: choice 3 with min 2 is value 4.
        set_int_field(v.value, def.u.pd.value + v.min.as_int - 1);
        break;
    case PF_Param_CHECKBOX:
        if (v.type != parameter_type::boolean)
            return;
        set_bool_field(v.value, def.u.bd.value != 0);
        break;
    case PF_Param_COLOR: {
        if (v.type != parameter_type::color)
            return;
        const PF_Pixel& c = def.u.cd.value;
        // Bytes become unit floats in alpha, red, green, blue order, with 255 giving 1.0.
        set_color_field(v.value, {float(c.alpha) / 255.0f, float(c.red) / 255.0f,
                                  float(c.green) / 255.0f, float(c.blue) / 255.0f});
        break;
    }
    case PF_Param_FLOAT_SLIDER:
        if (v.type != parameter_type::continuous)
            return;
        set_float_field(v.value, float(def.u.fs_d.value));
        break;
    default:
        return;
    }
    p->set_value(v, true);
}

PF_Err sync_param_to_component(PF_InData* in_data, PF_ParamDef* definition)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    // Fails when the sequence data names no live component; a null definition is accepted and
    // ignored.
    aex_instance instance(in_data, suites);
    if (!instance.component())
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // Frame setup on render threads writes and reads the same parameters.
    if (definition) {
        std::lock_guard lock(render_mutex());
        copy_definition_to_component(*instance.component(), *definition);
    }
    return PF_Err_NONE;
}

PF_Err sync_params_to_host(PF_InData* in_data, PF_OutData*, PF_ParamDef* params[])
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    aex_instance instance(in_data, suites);
    // Without both the component and its host object, or without params, there is nothing to push,
    // and the command still succeeds.
    if (!instance.complete() || !params)
        return PF_Err_NONE;
    const std::shared_ptr<icomponent_v1>& component = instance.component();
    const std::shared_ptr<aex_host_interface>& host = instance.host();

    AEGP_EffectRefH effect = nullptr;
    const AEGP_PFInterfaceSuite1* pf_interface = suites.PFInterfaceSuite1();
    // Streams need an AEGP effect reference. Without one, definitions are still updated and a
    // refresh is still requested.
    bool streams_usable = pf_interface->AEGP_GetNewEffectForEffect &&
                          pf_interface->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect) ==
                              A_Err_NONE &&
                          effect;
    // The result of the last stream write, which becomes the command's result.
    A_Err kept = A_Err_NONE;
    // Host parameters beyond the definitions the host handed over are not touched.
    auto definition = [&](int host_index) -> PF_ParamDef* {
        // Index 0, and any index at or past num_params, gives no definition. When num_params is
        // zero, only the lower bound is checked.
        if (host_index < 1 || (in_data->num_params > 0 && host_index >= in_data->num_params))
            return nullptr;
        return params[host_index];
    };
    auto push = [&](int host_index, PF_ParamDef& def, const pushed_value& value) {
        AEGP_StreamRefH stream = nullptr;
        // Each push gets its own stream and disposes of it afterwards, whether or not a value was
        // written.
        if (streams_usable &&
            suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, effect, host_index, &stream) != A_Err_NONE)
            stream = nullptr;
        if (value.changed) {
            if (stream && value.stream_receives) {
                AEGP_StreamValue2 v = value.stream;
                v.streamH = stream;
                kept = suites.StreamSuite9()->AEGP_SetStreamValue(0, stream, &v);
            }
            // Marks the definition as changed so the host takes the new value, and asks the host
            // object for a refresh.
            def.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
            host->request_refresh();
        }
        if (stream)
            suites.StreamSuite9()->AEGP_DisposeStream(stream);
    };

    // The component's values are read under the render mutex, since frame
    // setup writes them on render threads; the host's streams are set outside it.
    auto value_of = [](iparameter_v1& p) {
        std::lock_guard lock(render_mutex());
        return p.get_value();
    };
    // Drains the quiet-change queue in ascending index order; component index idx sits at host
    // index idx + 1.
    for (std::int32_t idx = host->pop_changed_parameter(); idx != -1; idx = host->pop_changed_parameter()) {
        std::shared_ptr<iparameter_v1> p = component->get_parameter_by_index(idx);
        PF_ParamDef* def = definition(idx + 1);
        if (!p || !def)
            continue;
        pushed_value value = push_into_definition(value_of(*p), *def);
        push(idx + 1, *def, value);
    }

    // The hash slider sits at count + 1, after the parameters. A state change that moves the hash
    // therefore also changes a host value.
    if (in_data->appl_id == PF_APPL_ID_PREMIERE_PRO) {
        int hash_index = component->get_parameter_count() + 1;
        if (PF_ParamDef* def = definition(hash_index)) {
            byte_vector state;
            {
                std::lock_guard lock(render_mutex());
                state = component->get_state();
            }
            A_long hash = state_hash(state);
            pushed_value value;
            value.changed = hash != def->u.sd.value;
            value.stream.val.one_d = hash;
            if (value.changed)
                def->u.sd.value = hash;
            push(hash_index, *def, value);
        }
    }
    // The effect reference is disposed only after every push, since each stream came from it.
    if (effect)
        suites.EffectSuite1()->AEGP_DisposeEffect(effect);
    return kept;
}

PF_Err aex_params_setup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    std::shared_ptr<icomponent_v1> component = make_effect_component();
    if (!component)
        return PF_Err_OUT_OF_MEMORY;
    // A temporary component and host describe the parameters. The guard below detaches the host on
    // every return, including the early error returns.
    component->attach_host(std::make_shared<aex_host_interface>(component));
    struct detach_on_return {
        icomponent_v1& c;
        ~detach_on_return() { c.detach_host(); }
    } detach{*component};

    bool premiere = in_data->appl_id == PF_APPL_ID_PREMIERE_PRO;
    int count = component->get_parameter_count();
    if (!premiere)
        label_options_button(in_data, out_data);
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<iparameter_v1> p = component->get_parameter_by_index(i);
        if (!p)
            continue;
        std::string choices;
        PF_ParamDef def = make_param_definition(in_data, *p, i, choices);
        // The first add_param failure ends setup and returns that error.
        if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def))
            return err;
    }
    // After Effects gets a custom UI registered for comp, layer and effect events; Premiere Pro
    // gets the hidden hash slider instead.
    if (!premiere) {
        PF_CustomUIInfo ui;
        std::memset(&ui, 0, sizeof ui);
        ui.events = PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT;
        in_data->inter.register_ui(in_data->effect_ref, &ui);
    } else {
        PF_ParamDef def;
        std::memset(&def, 0, sizeof def);
        def.uu.id = count;
        def.ui_flags = PF_PUI_NO_ECW_UI;
        def.flags = PF_ParamFlag_SUPERVISE;
        def.param_type = PF_Param_SLIDER;
        copy_name(in_data, def.name, state_hash_parameter_name);
        def.u.sd.valid_min = def.u.sd.slider_min = 0;
        def.u.sd.valid_max = def.u.sd.slider_max = state_hash_max;
        if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def))
            return err;
    }
    // Counts the input layer plus count parameters, plus the hash slider in Premiere Pro: 5
    // parameters give 6, or 7 in Premiere Pro.
    out_data->num_params = count + 1 + (premiere ? 1 : 0);
    return PF_Err_NONE;
}

PF_Err aex_user_changed_param(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                              PF_UserChangedParamExtra* extra)
{
    if (!extra || !params)
        return PF_Err_NONE;
    A_long index = extra->param_index;
    // An index outside the host's parameters is ignored. A valid one is copied into the component
    // before the queued quiet changes are pushed back.
    if (index < 0 || (in_data->num_params > 0 && index >= in_data->num_params))
        return PF_Err_NONE;
    sync_param_to_component(in_data, params[index]);
    sync_params_to_host(in_data, out_data, params);
    return PF_Err_NONE;
}

PF_Err aex_update_params_ui(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[])
{
    // The UI refresh is requested even when the instance is incomplete and nothing else happens.
    out_data->out_flags |= PF_OutFlag_REFRESH_UI;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    aex_instance instance(in_data, suites);
    if (!instance.complete() || !params)
        return PF_Err_NONE;

    PF_Err kept = PF_Err_NONE;
    std::vector<bool> enabled = instance.host()->enabled_bits();
    bool premiere = in_data->appl_id == PF_APPL_ID_PREMIERE_PRO;
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        A_long host_index = A_long(i) + 1;
        // Stops at the first bit whose host index lies past the parameters the host handed over.
        if (in_data->num_params > 0 && host_index >= in_data->num_params)
            break;
        if (premiere) {
            PF_ParamDef& def = *params[host_index];
            bool invisible = (def.ui_flags & PF_PUI_INVISIBLE) != 0;
            // Toggles INVISIBLE only when it disagrees, so an enabled parameter ends up visible
            // and a disabled one invisible.
            if (enabled[i] == invisible)
                def.ui_flags ^= PF_PUI_INVISIBLE;
            suites.ParamUtilsSuite3()->PF_UpdateParamUI(in_data->effect_ref, host_index, &def);
            continue;
        }
        AEGP_EffectRefH effect = nullptr;
        // After Effects hides through the stream's dynamic HIDDEN flag instead, getting a fresh
        // effect reference for each parameter.
        A_Err err = suites.PFInterfaceSuite1()->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect);
        if (err != A_Err_NONE || !effect) {
            kept = err;
            continue;
        }
        AEGP_StreamRefH stream = nullptr;
        if (suites.StreamSuite7()->AEGP_GetNewEffectStreamByIndex(0, effect, host_index, &stream) ==
                A_Err_NONE &&
            stream) {
            suites.DynamicStreamSuite5()->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, 0,
                                                                    enabled[i] ? 0 : 1);
            suites.StreamSuite7()->AEGP_DisposeStream(stream);
        }
        // kept ends as whichever result was recorded last: a failed effect lookup or a dispose
        // result.
        kept = suites.EffectSuite2()->AEGP_DisposeEffect(effect);
    }
    return kept;
}

} // namespace vx1
