#pragma once
// A simulated After Effects / Premiere Pro: loads an effect module and sends
// it the commands the real hosts send, with host memory, worlds, parameter
// streams and iterate callbacks of its own. One call makes a working host.
#include "hosts/aehost/host_iterate.h"
#include "hosts/aehost/host_world.h"
#include "hosts/cli/loaded_module.h"
#include "platform/ae/ae_suites.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace aehost {

class ae_host;

// The host's side of one stream of an applied effect.
struct stream_state {
    int set_count = 0;
    PF_FpLong one_d = 0;
    AEGP_ColorVal color{};
    bool hidden = false;
};

// One applied effect: its parameter values and sequence data.
struct effect_instance {
    ae_host* host = nullptr;
    std::vector<PF_ParamDef> params;
    std::vector<std::unique_ptr<std::string>> texts;
    std::vector<stream_state> streams;
    PF_Handle sequence_data = nullptr;
    std::string options_button_name;
    bool custom_ui_registered = false;
    PF_CustomUIInfo custom_ui{};
    std::vector<A_long> updated_param_ui;
    PF_EffectWorld* input = nullptr;
    // The layer the effect is applied to, as it arrives at the effect: its
    // frame at a time (in time_scale units). Unset: the frame of the last
    // frame command.
    std::function<bool(A_long time, owned_world& frame)> layer;
    // The host's current time, handed to every command.
    A_long current_time = 0;
    long open_effect_refs = 0;
    long open_streams = 0;
    // Layer frames checked out (render receipts, layer parameters) and not
    // yet checked in.
    long frames_checked_out = 0;

    int find_param(const std::string& name) const;
};

class ae_host {
public:
    ae_host(const std::string& module_path, A_u_long appl_id);
    ~ae_host();
    ae_host(const ae_host&) = delete;
    ae_host& operator=(const ae_host&) = delete;

    bool loaded() const { return entry_ != nullptr; }
    const std::string& load_error() const { return load_error_; }
    void* module_handle() const { return module_ ? module_->handle() : nullptr; }
    A_u_long appl_id() const { return appl_id_; }
    bool is_premiere() const { return appl_id_ == PF_APPL_ID_PREMIERE_PRO; }

    // What the host answers for PF_PlatData_MAIN_WND; null: no main window.
    void set_main_window(void* handle) { main_window_ = handle; }
    void* main_window() const { return main_window_; }

    // The project's colour depth for layer frames the effect renders and
    // checks out (After Effects): 32 gives float worlds; otherwise a frame
    // keeps the layer's own depth.
    void set_project_bit_depth(int bits) { project_bit_depth_ = bits; }
    int project_bit_depth() const { return project_bit_depth_; }

    void set_render_threads(int threads) { threads_ = threads < 1 ? 1 : threads; }
    int render_threads() const { return threads_; }
    // The host's progress display for the iterate callbacks; empty: none.
    void set_progress(progress_func report) { progress_ = std::move(report); }
    const progress_func& progress() const { return progress_; }

    PF_Err global_setup();
    PF_Err global_setdown();
    PF_Err about();
    // Keeps the definitions the effect adds; later instances start from them.
    PF_Err params_setup();
    std::unique_ptr<effect_instance> new_instance();

    PF_Err sequence_setup(effect_instance& inst);
    PF_Err sequence_resetup(effect_instance& inst);
    PF_Err sequence_flatten(effect_instance& inst);
    PF_Err sequence_setdown(effect_instance& inst);
    PF_Err user_changed_param(effect_instance& inst, int param_index);
    PF_Err user_changed_param_without_extra(effect_instance& inst);
    PF_Err update_params_ui(effect_instance& inst);
    PF_Err do_dialog(effect_instance& inst);
    // The user presses the effect's options button ("Open GUI" once the
    // effect named it): the host sends the dialog command, but only to an
    // effect that said at global setup that it has a dialog.
    PF_Err press_options_button(effect_instance& inst);
    PF_Err frame_setup(effect_instance& inst, PF_EffectWorld& input, PF_EffectWorld& output);
    PF_Err render(effect_instance& inst, PF_EffectWorld& input, PF_EffectWorld& output);
    PF_Err frame_setdown(effect_instance& inst, PF_EffectWorld& input, PF_EffectWorld& output);
    // Frame setup, render and frame setdown as the host runs them for one frame.
    PF_Err render_frame(effect_instance& inst, PF_EffectWorld& input, PF_EffectWorld& output);
    // The same on a render thread, with the parameter values the host checked
    // out for this frame (a copy of inst.params taken on the main thread). It
    // touches no other state of the host or of inst, so frames may render on
    // several threads at once while the main thread sends its commands.
    PF_Err render_frame_on_thread(effect_instance& inst, std::vector<PF_ParamDef> values,
                                  PF_EffectWorld& input, PF_EffectWorld& output);
    // Any command, also ones the host never sends.
    PF_Err send(PF_Cmd cmd, effect_instance* inst, PF_LayerDef* output = nullptr,
                void* extra = nullptr);

    // The in-data the host hands with a command for inst (null: no instance),
    // for calling pieces of a plug-in directly.
    PF_InData make_in_data(effect_instance* inst);
    std::vector<PF_ParamDef*> param_pointers(effect_instance* inst);

    const PF_OutData& last_out() const { return out_; }
    const PF_OutData& global_out() const { return global_out_; }
    const std::vector<PF_ParamDef>& param_definitions() const { return setup_.params; }
    const effect_instance& setup_record() const { return setup_; }

    // Values as the user sets them in the effect-controls panel: false for a
    // value the control cannot hold (not finite, or outside its valid range).
    static bool set_value(effect_instance& inst, int index, double value);
    // The values a control takes; false for a control without a number.
    static bool value_range(const effect_instance& inst, int index, double& lo, double& hi);
    static bool set_color(effect_instance& inst, int index, PF_Pixel color);

private:
    PF_Err dispatch(PF_Cmd cmd, effect_instance* inst, PF_LayerDef* output, void* extra);

    std::unique_ptr<cli::loaded_module> module_;
    PF_EntryPointFunc entry_ = nullptr;
    std::string load_error_;
    A_u_long appl_id_;
    int threads_;
    progress_func progress_;
    PF_UtilCallbacks utils_{};
    effect_instance setup_;
    PF_OutData out_{};
    PF_OutData global_out_{};
    PF_EffectWorld* input_for_command_ = nullptr;
    void* main_window_ = nullptr;
    int project_bit_depth_ = 0;
};

} // namespace aehost
