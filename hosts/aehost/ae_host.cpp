/*
 * Implements the simulated host's side of the plug-in interface: the callbacks an effect reaches
 * through PF_InData and the offered suites, and the ae_host methods that build in-data and send
 * each command to the module's EntryPointFunc. Each callback gets an effect_instance back from the
 * opaque effect_ref that make_in_data set. Global and parameter-setup commands run against setup_,
 * whose parameter list new_instance copies into each applied instance. Parameter 0 is always the
 * layer, and it receives the input world only while a frame command is being sent. Effect and
 * stream references are heap records, counted per instance until they are disposed.
 */
#include "hosts/aehost/ae_host.h"

#include "hosts/aehost/effect_refs.h"
#include "hosts/aehost/host_failures.h"
#include "hosts/aehost/host_iterate.h"
#include "hosts/aehost/host_viewer.h"
#include "hosts/aehost/layer_frames.h"
#include "hosts/aehost/host_memory.h"
#include "hosts/aehost/host_world.h"
#include "hosts/aehost/suite_registry.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace aehost {
namespace {

// What an AEGP_StreamRefH points at: the owning instance and the parameter index.
// get_new_effect_stream_by_index allocates it and dispose_stream frees it, and open_streams tracks
// how many are live.
struct stream_ref_record {
    effect_instance* inst;
    A_long index;
};

// make_in_data stores the address of an effect_instance as effect_ref, so a plain cast recovers
// the instance behind any callback.
effect_instance* instance_of(PF_ProgPtr effect_ref) { return static_cast<effect_instance*>(effect_ref); }

// The caller's buffer must hold PF_MAX_RETURN_MSG_LEN + 1 bytes. The return value is vsnprintf's
// count, which is the length of the full text and can exceed what was written. A null buffer or
// format returns 0.
A_long host_sprintf(A_char* buffer, const A_char* format, ...)
{
    if (!buffer || !format)
        return 0;
    std::va_list args;
    va_start(args, format);
    // Every caller formats into return_msg.
    int n = std::vsnprintf(buffer, PF_MAX_RETURN_MSG_LEN + 1, format, args);
    va_end(args);
    return n;
}

A_char* host_strcpy(A_char* dest, const A_char* src) { return std::strcpy(dest, src); }

// Thread count and progress display come from the host behind in_data->effect_ref. Without in_data
// or a host, rows run on one thread and no progress is reported. progress_base and progress_final
// pass through unchanged.
PF_Err iterate8(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                const PF_Rect* area, void* refcon, PF_IteratePixel8Func fn, PF_EffectWorld* dst)
{
    effect_instance* inst = in_data ? instance_of(in_data->effect_ref) : nullptr;
    int threads = inst && inst->host ? inst->host->render_threads() : 1;
    const progress_func* report = inst && inst->host ? &inst->host->progress() : nullptr;
    return iterate_rows8(threads, src, area, refcon, fn, dst, {progress_base, progress_final, report});
}

// Same as iterate8, for 16-bit worlds.
PF_Err iterate16(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                 const PF_Rect* area, void* refcon, PF_IteratePixel16Func fn, PF_EffectWorld* dst)
{
    effect_instance* inst = in_data ? instance_of(in_data->effect_ref) : nullptr;
    int threads = inst && inst->host ? inst->host->render_threads() : 1;
    const progress_func* report = inst && inst->host ? &inst->host->progress() : nullptr;
    return iterate_rows16(threads, src, area, refcon, fn, dst, {progress_base, progress_final, report});
}

// call_fails is checked before allocating, so a run set to fail "new_world" gets out-of-memory and
// no world is made.
PF_Err new_world(PF_ProgPtr, A_long width, A_long height, A_long flags, PF_EffectWorld* world)
{
    if (call_fails("new_world"))
        return PF_Err_OUT_OF_MEMORY;
    return new_effect_world(width, height, flags, world);
}

PF_Err dispose_world(PF_ProgPtr, PF_EffectWorld* world) { return dispose_effect_world(world); }

// Only the main window and the module handle are answered, both from the instance's host. Any
// other ID is a bad parameter.
PF_Err get_platform_data(PF_ProgPtr effect_ref, PF_PlatDataID which, void* data)
{
    effect_instance* inst = instance_of(effect_ref);
    if (!inst || !data)
        return PF_Err_BAD_CALLBACK_PARAM;
    switch (which) {
    case PF_PlatData_MAIN_WND: *static_cast<void**>(data) = inst->host->main_window(); return PF_Err_NONE;
    case PF_PlatData_RES_DLLINSTANCE: *static_cast<void**>(data) = inst->host->module_handle(); return PF_Err_NONE;
    }
    return PF_Err_BAD_CALLBACK_PARAM;
}

// Parameters can only be appended: index must be -1 or the current count. The last name slot is
// forced to zero so the name always terminates. Popup and checkbox strings are copied into
// inst->texts, so the definition never points into the effect's own memory. Each string is held by
// unique_ptr, so its c_str stays put when texts grows. streams is resized to keep one stream_state
// per parameter.
PF_Err add_param(PF_ProgPtr effect_ref, A_long index, PF_ParamDef* def)
{
    effect_instance* inst = instance_of(effect_ref);
    if (!inst || !def || (index != -1 && index != A_long(inst->params.size())))
        return PF_Err_BAD_CALLBACK_PARAM;
    PF_ParamDef copy = *def;
    copy.name[PF_MAX_EFFECT_PARAM_NAME_LEN] = 0;
    if (copy.param_type == PF_Param_POPUP && def->u.pd.namesptr) {
        inst->texts.push_back(std::make_unique<std::string>(def->u.pd.namesptr));
        copy.u.pd.namesptr = inst->texts.back()->c_str();
    }
    if (copy.param_type == PF_Param_CHECKBOX && def->u.bd.nameptr) {
        inst->texts.push_back(std::make_unique<std::string>(def->u.bd.nameptr));
        copy.u.bd.nameptr = inst->texts.back()->c_str();
    }
    inst->params.push_back(copy);
    inst->streams.resize(inst->params.size());
    return PF_Err_NONE;
}

// Records the last registration only; a later call overwrites custom_ui.
PF_Err register_ui(PF_ProgPtr effect_ref, PF_CustomUIInfo* info)
{
    effect_instance* inst = instance_of(effect_ref);
    if (!inst || !info)
        return PF_Err_BAD_CALLBACK_PARAM;
    inst->custom_ui_registered = true;
    inst->custom_ui = *info;
    return PF_Err_NONE;
}

// Index 0 is the layer, served by checkout_layer_param at what_time. Any other index gets a copy
// of its current definition, so values do not vary with time.
PF_Err checkout_param(PF_ProgPtr effect_ref, A_long index, A_long what_time, A_long, A_u_long, PF_ParamDef* param)
{
    effect_instance* inst = instance_of(effect_ref);
    if (!inst || !param || index < 0 || index >= A_long(inst->params.size()))
        return PF_Err_BAD_CALLBACK_PARAM;
    if (index == 0)
        return checkout_layer_param(*inst, what_time, param);
    *param = inst->params[std::size_t(index)];
    return PF_Err_NONE;
}

// Only layer checkouts hold anything to release; other parameter types check in as a no-op.
PF_Err checkin_param(PF_ProgPtr effect_ref, PF_ParamDef* param)
{
    effect_instance* inst = instance_of(effect_ref);
    if (!inst || !param)
        return PF_Err_BAD_CALLBACK_PARAM;
    return param->param_type == PF_Param_LAYER ? checkin_layer_param(*inst, param) : PF_Err_NONE;
}

PF_Err set_options_button_name(PF_ProgPtr effect_ref, const A_char* name)
{
    effect_instance* inst = instance_of(effect_ref);
    if (!inst || !name)
        return PF_Err_BAD_CALLBACK_PARAM;
    inst->options_button_name = name;
    return PF_Err_NONE;
}

// Each handle is a new heap record counted in open_effect_refs, so a handle that is never disposed
// shows as a nonzero count. call_fails can make this call return a generic error before any
// allocation.
A_Err get_new_effect_for_effect(AEGP_PluginID, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect)
{
    effect_instance* inst = instance_of(effect_ref);
    if (!inst || !effect)
        return A_Err_PARAMETER;
    if (call_fails("AEGP_GetNewEffectForEffect"))
        return A_Err_GENERIC;
    *effect = reinterpret_cast<AEGP_EffectRefH>(new effect_ref_record{inst});
    ++inst->open_effect_refs;
    return A_Err_NONE;
}

// Decrements the owning instance's count, so the instance must still exist when the effect is
// disposed.
A_Err dispose_effect(AEGP_EffectRefH effect)
{
    if (!effect)
        return A_Err_PARAMETER;
    auto* record = reinterpret_cast<effect_ref_record*>(effect);
    --record->inst->open_effect_refs;
    delete record;
    return A_Err_NONE;
}

// Index 0, the layer, has no stream, so the valid range is 1 to params.size() - 1.
A_Err get_new_effect_stream_by_index(AEGP_PluginID, AEGP_EffectRefH effect, A_long index,
                                     AEGP_StreamRefH* stream)
{
    if (!effect || !stream)
        return A_Err_PARAMETER;
    effect_instance* inst = instance_of_effect(effect);
    if (index < 1 || index >= A_long(inst->params.size()))
        return A_Err_PARAMETER;
    *stream = reinterpret_cast<AEGP_StreamRefH>(new stream_ref_record{inst, index});
    ++inst->open_streams;
    return A_Err_NONE;
}

A_Err dispose_stream(AEGP_StreamRefH stream)
{
    if (!stream)
        return A_Err_PARAMETER;
    auto* record = reinterpret_cast<stream_ref_record*>(stream);
    --record->inst->open_streams;
    delete record;
    return A_Err_NONE;
}

// Clamps to [0,1], scales to 255 and rounds half away from zero: 0.5 gives 127.5, which rounds to
// 128. NaN becomes 0, because fmax returns its non-NaN argument.
std::uint8_t to_byte(PF_FpLong v)
{
    return std::uint8_t(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0));
}

// set_count is incremented before the type check, so rejected types are counted too. The raw value
// is stored in stream_state and mirrored into the definition, so the next checkout sees it.
A_Err set_stream_value(AEGP_PluginID, AEGP_StreamRefH stream, AEGP_StreamValue2* value)
{
    if (!stream || !value)
        return A_Err_PARAMETER;
    auto* record = reinterpret_cast<stream_ref_record*>(stream);
    effect_instance* inst = record->inst;
    stream_state& s = inst->streams[std::size_t(record->index)];
    PF_ParamDef& def = inst->params[std::size_t(record->index)];
    ++s.set_count;
    switch (def.param_type) {
    case PF_Param_COLOR:
        s.color = value->val.color;
        // PF_Pixel order is alpha, red, green, blue, each converted by to_byte.
        def.u.cd.value = {to_byte(s.color.alphaF), to_byte(s.color.redF), to_byte(s.color.greenF),
                          to_byte(s.color.blueF)};
        break;
    case PF_Param_FLOAT_SLIDER: s.one_d = value->val.one_d; def.u.fs_d.value = s.one_d; break;
    // The cast truncates, so 3.7 stores 3 for both sliders and popups.
    case PF_Param_SLIDER: s.one_d = value->val.one_d; def.u.sd.value = A_long(s.one_d); break;
    case PF_Param_POPUP: s.one_d = value->val.one_d; def.u.pd.value = A_long(s.one_d); break;
    case PF_Param_CHECKBOX: s.one_d = value->val.one_d; def.u.bd.value = s.one_d != 0 ? 1 : 0; break;
    default: return A_Err_PARAMETER;
    }
    return A_Err_NONE;
}

// Only the HIDDEN flag is recorded. Every other flag is accepted, ignored and reported as success.
A_Err set_dynamic_stream_flag(AEGP_StreamRefH stream, AEGP_DynStreamFlags flag, A_Boolean, A_Boolean set)
{
    if (!stream)
        return A_Err_PARAMETER;
    auto* record = reinterpret_cast<stream_ref_record*>(stream);
    if (flag == AEGP_DynStreamFlag_HIDDEN)
        record->inst->streams[std::size_t(record->index)].hidden = set != 0;
    return A_Err_NONE;
}

// Only ui_flags are copied from def. The index is logged in call order, with repeats kept, so a
// caller can see which controls the effect updated.
PF_Err update_param_ui(PF_ProgPtr effect_ref, A_long index, const PF_ParamDef* def)
{
    effect_instance* inst = instance_of(effect_ref);
    if (!inst || !def || index < 1 || index >= A_long(inst->params.size()))
        return PF_Err_BAD_CALLBACK_PARAM;
    inst->params[std::size_t(index)].ui_flags = def->ui_flags;
    inst->updated_param_ui.push_back(index);
    return PF_Err_NONE;
}

// The suite tables are static so the pointers handed to offer_suite outlive this call. The stream
// and effect tables are each offered under two version numbers, sharing one table.
void offer_host_suites()
{
    static const PF_ANSISuite1 ansi{host_sprintf};
    static const PF_EffectUISuite1 effect_ui{set_options_button_name};
    static const AEGP_PFInterfaceSuite1 pf_interface{get_new_effect_for_effect};
    static const AEGP_StreamSuite9 stream{get_new_effect_stream_by_index, set_stream_value, dispose_stream};
    static const AEGP_DynamicStreamSuite5 dynamic_stream{set_dynamic_stream_flag};
    static const AEGP_EffectSuite2 effect{dispose_effect};
    static const PF_ParamUtilsSuite3 param_utils{update_param_ui};
    offer_suite(kPFHandleSuite, kPFHandleSuiteVersion2, &handle_suite());
    offer_suite(kPFANSISuite, kPFANSISuiteVersion1, &ansi);
    offer_suite(kAEGPWorldSuite, kAEGPWorldSuiteVersion3, &world_suite());
    offer_suite(kPFEffectUISuite, kPFEffectUISuiteVersion1, &effect_ui);
    offer_suite(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, &pf_interface);
    offer_suite(kAEGPStreamSuite, kAEGPStreamSuiteVersion7, &stream);
    offer_suite(kAEGPStreamSuite, kAEGPStreamSuiteVersion9, &stream);
    offer_suite(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5, &dynamic_stream);
    offer_suite(kAEGPEffectSuite, kAEGPEffectSuiteVersion1, &effect);
    offer_suite(kAEGPEffectSuite, kAEGPEffectSuiteVersion2, &effect);
    offer_suite(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3, &param_utils);
    offer_suite(kAEGPItemSuite, kAEGPItemSuiteVersion13, &item_suite());
    offer_suite(kPFColorSettingsSuite, kPFColorSettingsSuiteVersion3, &color_settings_suite());
    offer_suite(kAEGPLayerRenderOptionsSuite, kAEGPLayerRenderOptionsSuiteVersion2, &layer_render_options_suite());
    offer_suite(kAEGPRenderSuite, kAEGPRenderSuiteVersion8, &render_suite8());
    offer_suite(kAEGPRenderSuite, kAEGPRenderSuiteVersion5, &render_suite5());
}

} // namespace

// Starts at 1 to skip the layer parameter and returns the first exact name match, or -1 when
// nothing matches.
int effect_instance::find_param(const std::string& name) const
{
    for (std::size_t i = 1; i < params.size(); ++i)
        if (name == params[i].name)
            return int(i);
    return -1;
}

// hardware_concurrency may report 0, so at least one render thread is used. Suites are offered and
// the layer parameter is set up before loading, so setup_ always has parameter 0 and one stream.
// Any load failure leaves entry_ null and sets load_error_, so loaded() is false and dispatch
// refuses every command.
ae_host::ae_host(const std::string& module_path, A_u_long appl_id)
    : appl_id_(appl_id), threads_(int(std::max(1u, std::thread::hardware_concurrency())))
{
    offer_host_suites();
    utils_.iterate = iterate8;
    utils_.iterate16 = iterate16;
    utils_.new_world = new_world;
    utils_.dispose_world = dispose_world;
    utils_.get_platform_data = get_platform_data;
    utils_.ansi = {host_sprintf, host_strcpy};
    setup_.host = this;
    setup_.params.push_back(PF_ParamDef{});
    setup_.params[0].param_type = PF_Param_LAYER;
    setup_.streams.resize(1);

    if (module_path.empty()) {
        load_error_ = "no module";
        return;
    }
    module_ = std::make_unique<cli::loaded_module>(module_path);
    if (!module_->handle()) {
        load_error_ = module_->error();
        return;
    }
    entry_ = reinterpret_cast<PF_EntryPointFunc>(module_->symbol("EntryPointFunc"));
    if (!entry_)
        load_error_ = module_path + " does not export EntryPointFunc";
}

ae_host::~ae_host() = default;

// A null inst targets setup_, with no sequence data. Time advances in steps of 1 at a scale of 30
// per second.
PF_InData ae_host::make_in_data(effect_instance* inst)
{
    effect_instance& target = inst ? *inst : setup_;
    PF_InData in{};
    in.inter = {checkout_param, checkin_param, add_param, register_ui};
    in.utils = &utils_;
    in.effect_ref = &target;
    in.appl_id = appl_id_;
    in.num_params = A_long(target.params.size());
    in.current_time = target.current_time;
    in.time_step = 1;
    in.time_scale = 30;
    in.sequence_data = inst ? inst->sequence_data : nullptr;
    in.pica_basicP = basic_suite();
    return in;
}

// The pointers address target.params directly, so the effect edits stored values in place. During
// frame commands, parameter 0's layer is replaced by the input world.
std::vector<PF_ParamDef*> ae_host::param_pointers(effect_instance* inst)
{
    effect_instance& target = inst ? *inst : setup_;
    std::vector<PF_ParamDef*> params;
    for (auto& p : target.params)
        params.push_back(&p);
    if (input_for_command_ && !params.empty())
        params[0]->u.ld = *input_for_command_;
    return params;
}

// out_ is cleared for each command, so last_out reflects only the latest one. A handle that the
// effect swaps in in_data during sequence resetup is kept.
PF_Err ae_host::dispatch(PF_Cmd cmd, effect_instance* inst, PF_LayerDef* output, void* extra)
{
    if (!entry_)
        return PF_Err_INVALID_CALLBACK;
    PF_InData in = make_in_data(inst);
    out_ = PF_OutData{};
    std::vector<PF_ParamDef*> params = param_pointers(inst);
    PF_Err err = entry_(cmd, &in, &out_, params.data(), output, extra);
    if (inst && in.sequence_data != inst->sequence_data && cmd == PF_Cmd_SEQUENCE_RESETUP)
        inst->sequence_data = in.sequence_data;
    return err;
}

PF_Err ae_host::send(PF_Cmd cmd, effect_instance* inst, PF_LayerDef* output, void* extra)
{
    return dispatch(cmd, inst, output, extra);
}

// out_ is reset by every later dispatch, so the global out-flags are kept apart.
// press_options_button reads them from global_out_.
PF_Err ae_host::global_setup()
{
    PF_Err err = dispatch(PF_Cmd_GLOBAL_SETUP, nullptr, nullptr, nullptr);
    global_out_ = out_;
    return err;
}

PF_Err ae_host::global_setdown() { return dispatch(PF_Cmd_GLOBAL_SETDOWN, nullptr, nullptr, nullptr); }

PF_Err ae_host::about() { return dispatch(PF_Cmd_ABOUT, nullptr, nullptr, nullptr); }

// setup_ is trimmed to the layer parameter first, so repeated calls do not duplicate definitions.
// On error the partial definitions are dropped.
PF_Err ae_host::params_setup()
{
    setup_.params.resize(1);
    setup_.texts.clear();
    setup_.options_button_name.clear();
    setup_.custom_ui_registered = false;
    setup_.streams.assign(1, stream_state{});
    PF_Err err = dispatch(PF_Cmd_PARAMS_SETUP, nullptr, nullptr, nullptr);
    if (err != PF_Err_NONE)
        setup_.params.resize(1);
    return err;
}

// The strings are copied again so each instance points into its own texts. setup_'s texts are
// cleared by the next params_setup.
std::unique_ptr<effect_instance> ae_host::new_instance()
{
    auto inst = std::make_unique<effect_instance>();
    inst->host = this;
    inst->params = setup_.params;
    inst->streams.resize(inst->params.size());
    for (auto& p : inst->params) {
        if (p.param_type == PF_Param_POPUP && p.u.pd.namesptr) {
            inst->texts.push_back(std::make_unique<std::string>(p.u.pd.namesptr));
            p.u.pd.namesptr = inst->texts.back()->c_str();
        }
        if (p.param_type == PF_Param_CHECKBOX && p.u.bd.nameptr) {
            inst->texts.push_back(std::make_unique<std::string>(p.u.bd.nameptr));
            p.u.bd.nameptr = inst->texts.back()->c_str();
        }
    }
    return inst;
}

// The effect returns its new sequence data in out_, which is stored only on success.
PF_Err ae_host::sequence_setup(effect_instance& inst)
{
    PF_Err err = dispatch(PF_Cmd_SEQUENCE_SETUP, &inst, nullptr, nullptr);
    if (err == PF_Err_NONE)
        inst.sequence_data = out_.sequence_data;
    return err;
}

PF_Err ae_host::sequence_resetup(effect_instance& inst)
{
    PF_Err err = dispatch(PF_Cmd_SEQUENCE_RESETUP, &inst, nullptr, nullptr);
    if (err == PF_Err_NONE)
        inst.sequence_data = out_.sequence_data;
    return err;
}

// A flatten that returns no handle keeps the current one, so an effect that flattens in place
// keeps its data.
PF_Err ae_host::sequence_flatten(effect_instance& inst)
{
    PF_Err err = dispatch(PF_Cmd_SEQUENCE_FLATTEN, &inst, nullptr, nullptr);
    if (err == PF_Err_NONE && out_.sequence_data)
        inst.sequence_data = out_.sequence_data;
    return err;
}

// On success the handle is forgotten: the effect is expected to have freed it.
PF_Err ae_host::sequence_setdown(effect_instance& inst)
{
    PF_Err err = dispatch(PF_Cmd_SEQUENCE_SETDOWN, &inst, nullptr, nullptr);
    if (err == PF_Err_NONE)
        inst.sequence_data = nullptr;
    return err;
}

PF_Err ae_host::user_changed_param(effect_instance& inst, int param_index)
{
    PF_UserChangedParamExtra extra{param_index};
    return dispatch(PF_Cmd_USER_CHANGED_PARAM, &inst, nullptr, &extra);
}

PF_Err ae_host::user_changed_param_without_extra(effect_instance& inst)
{
    return dispatch(PF_Cmd_USER_CHANGED_PARAM, &inst, nullptr, nullptr);
}

PF_Err ae_host::update_params_ui(effect_instance& inst)
{
    return dispatch(PF_Cmd_UPDATE_PARAMS_UI, &inst, nullptr, nullptr);
}

PF_Err ae_host::do_dialog(effect_instance& inst) { return dispatch(PF_Cmd_DO_DIALOG, &inst, nullptr, nullptr); }

// global_out_ starts zeroed, so before a successful global_setup this always answers
// invalid-callback.
PF_Err ae_host::press_options_button(effect_instance& inst)
{
    if (!(global_out_.out_flags & PF_OutFlag_I_DO_DIALOG))
        return PF_Err_INVALID_CALLBACK;
    return do_dialog(inst);
}

// input_for_command_ is set only for the duration of the dispatch, but inst.input stays set until
// frame_setdown clears it.
PF_Err ae_host::frame_setup(effect_instance& inst, PF_EffectWorld& input, PF_EffectWorld& output)
{
    input_for_command_ = &input;
    inst.input = &input;
    PF_Err err = dispatch(PF_Cmd_FRAME_SETUP, &inst, &output, nullptr);
    input_for_command_ = nullptr;
    return err;
}

PF_Err ae_host::render(effect_instance& inst, PF_EffectWorld& input, PF_EffectWorld& output)
{
    input_for_command_ = &input;
    inst.input = &input;
    PF_Err err = dispatch(PF_Cmd_RENDER, &inst, &output, nullptr);
    input_for_command_ = nullptr;
    return err;
}

PF_Err ae_host::frame_setdown(effect_instance& inst, PF_EffectWorld& input, PF_EffectWorld& output)
{
    input_for_command_ = &input;
    PF_Err err = dispatch(PF_Cmd_FRAME_SETDOWN, &inst, &output, nullptr);
    input_for_command_ = nullptr;
    inst.input = nullptr;
    return err;
}

// Render is skipped if setup fails, but setdown is always sent. The first error is returned; for
// example, a setup error wins over a setdown error.
PF_Err ae_host::render_frame(effect_instance& inst, PF_EffectWorld& input, PF_EffectWorld& output)
{
    PF_Err err = frame_setup(inst, input, output);
    if (err == PF_Err_NONE)
        err = render(inst, input, output);
    PF_Err down = frame_setdown(inst, input, output);
    return err != PF_Err_NONE ? err : down;
}

PF_Err ae_host::render_frame_on_thread(effect_instance& inst, std::vector<PF_ParamDef> values,
                                       PF_EffectWorld& input, PF_EffectWorld& output)
{
    if (!entry_)
        return PF_Err_INVALID_CALLBACK;
    std::vector<PF_ParamDef*> params;
    for (auto& p : values)
        params.push_back(&p);
    if (!params.empty())
        params[0]->u.ld = input;
    auto send_frame_command = [&](PF_Cmd cmd) {
        PF_InData in = make_in_data(&inst);
        in.num_params = A_long(values.size());
        PF_OutData out{};
        return entry_(cmd, &in, &out, params.data(), &output, nullptr);
    };
    PF_Err err = send_frame_command(PF_Cmd_FRAME_SETUP);
    if (err == PF_Err_NONE)
        err = send_frame_command(PF_Cmd_RENDER);
    PF_Err down = send_frame_command(PF_Cmd_FRAME_SETDOWN);
    return err != PF_Err_NONE ? err : down;
}

// Popup choices are numbered from 1 to num_choices, and a checkbox is 0 or 1. Colours and other
// types have no numeric range.
bool ae_host::value_range(const effect_instance& inst, int index, double& lo, double& hi)
{
    if (index < 1 || index >= int(inst.params.size()))
        return false;
    const PF_ParamDef& def = inst.params[std::size_t(index)];
    switch (def.param_type) {
    case PF_Param_FLOAT_SLIDER: lo = def.u.fs_d.valid_min, hi = def.u.fs_d.valid_max; return true;
    case PF_Param_SLIDER: lo = def.u.sd.valid_min, hi = def.u.sd.valid_max; return true;
    case PF_Param_POPUP: lo = 1, hi = def.u.pd.num_choices; return true;
    case PF_Param_CHECKBOX: lo = 0, hi = 1; return true;
    default: return false;
    }
}

// The negated comparison also rejects NaN, since every comparison with NaN is false. Slider and
// popup values truncate: 2.9 stores 2.
bool ae_host::set_value(effect_instance& inst, int index, double value)
{
    double lo = 0, hi = 0;
    if (!value_range(inst, index, lo, hi) || !(value >= lo && value <= hi))
        return false;
    PF_ParamDef& def = inst.params[std::size_t(index)];
    switch (def.param_type) {
    case PF_Param_FLOAT_SLIDER: def.u.fs_d.value = value; return true;
    case PF_Param_SLIDER: def.u.sd.value = A_long(value); return true;
    case PF_Param_POPUP: def.u.pd.value = A_long(value); return true;
    case PF_Param_CHECKBOX: def.u.bd.value = value != 0 ? 1 : 0; return true;
    default: return false;
    }
}

// Only colour parameters above the layer accept a colour. The pixel is stored as given, with no
// stream update.
bool ae_host::set_color(effect_instance& inst, int index, PF_Pixel color)
{
    if (index < 1 || index >= int(inst.params.size()) ||
        inst.params[std::size_t(index)].param_type != PF_Param_COLOR)
        return false;
    inst.params[std::size_t(index)].u.cd.value = color;
    return true;
}

} // namespace aehost
