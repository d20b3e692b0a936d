#pragma once
// A simulated Photoshop: loads a filter module and calls it as Photoshop
// does, with a document and its channel ports, handle procedures, the 'vers'
// property, a monitor colour conversion, descriptor procedures that record and
// play actions, a descriptor registry that can persist to a file, and a
// progress procedure. One object makes a working host; one at a time per
// process.
#include "hosts/cli/loaded_module.h"
#include "hosts/pshost/descriptor_data.h"
#include "hosts/pshost/descriptor_registry.h"
#include "hosts/pshost/ps_document.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pshost {

struct progress_call {
    std::int32_t done;
    std::int32_t total;
};

using monitor_conversion = std::function<SPErr(ColorSpace_T space, const std::uint8_t* in, std::uint8_t* out,
                                               std::int16_t count)>;

// Photoshop 25.1.0 as the 'vers' property gives it.
inline constexpr std::uint32_t default_host_version = (25u << 16) | (1u << 8);


class ps_host {
public:
    // registry_file: where persistent registry entries live between runs;
    // empty keeps them in memory only.
    explicit ps_host(const std::string& module_path, const std::string& registry_file = {});
    ~ps_host();
    ps_host(const ps_host&) = delete;
    ps_host& operator=(const ps_host&) = delete;

    bool loaded() const { return entry_ != nullptr; }
    const std::string& load_error() const { return load_error_; }
    void* module() const { return module_ ? module_->handle() : nullptr; }
    // Lets the module go, and loads it again from its file, as a host that
    // unloads plug-ins between runs does; the data slot, the parameters handle
    // and everything else of the host stay. False when it does not load.
    void unload_module();
    bool load_module();

    // The open document (not owned); null: none.
    void set_document(ps_document* document);

    // One call of the entry point with the host's records and data slot.
    OSErr call(std::int16_t selector);
    OSErr about();
    // Filter > Huedial...: parameters, prepare, start, finish, dialog shown.
    OSErr run_from_menu();
    // Repeat the last filter: prepare, start, finish with the last recorded
    // descriptor, no dialog.
    OSErr repeat_last();
    // An action step: prepare, start, finish with the action's descriptor.
    OSErr play(const action& a);

    // What the filter recorded at its last finish, as an action step.
    const std::optional<descriptor>& recorded() const { return recorded_; }
    action recorded_action(bool with_dialog = false) const;

    void set_host_version(std::uint32_t version) { host_version_ = version; }
    // The main window the filter's dialogs belong to, as the record's platform
    // data carries it: under Linux an X11 window id; 0 (the default) for none,
    // so the editor centres on the primary screen.
    void set_parent_window(std::intptr_t window) { platform_data_.hwnd = window; }
    // The identity unless a conversion is installed.
    void set_monitor_conversion(monitor_conversion conversion) { conversion_ = std::move(conversion); }
    void set_progress_listener(std::function<void(std::int32_t, std::int32_t)> listener)
    {
        progress_listener_ = std::move(listener);
    }
    const std::vector<progress_call>& progress_calls() const { return progress_calls_; }
    // What the abort procedure answers: the user pressed Escape.
    void request_cancel(bool cancel) { cancel_requested_ = cancel; }
    // Without them the record carries no descriptor parameters.
    void offer_descriptor_procedures(bool offered) { offer_descriptors_ = offered; }

    FilterRecord& record() { return record_; }
    HandleProcs& handle_procs() { return handle_procs_; }
    std::intptr_t data_slot() const { return data_; }
    Handle parameters_handle() const { return record_.parameters; }
    descriptor_registry& registry() { return registry_; }
    OSErr last_result() const { return result_; }
    // Suites acquired and not yet released, over the whole process.
    static long outstanding_suites();

    // Called by the host's procedures.
    std::uint32_t host_version() const { return host_version_; }
    SPErr convert_to_monitor(ColorSpace_T space, const std::uint8_t* in, std::uint8_t* out, std::int16_t count);
    void on_progress(std::int32_t done, std::int32_t total);
    bool cancel_requested() const { return cancel_requested_; }

private:
    OSErr run_steps(const std::vector<std::int16_t>& selectors, const descriptor* values, std::int16_t play_info);

    std::string module_path_;
    std::optional<cli::loaded_module> module_;
    PluginMainProc entry_ = nullptr;
    std::string load_error_;
    ps_document* document_ = nullptr;
    descriptor_registry registry_;
    HandleProcs handle_procs_;
    ReadDescriptorProcs read_procs_;
    WriteDescriptorProcs write_procs_;
    PIDescriptorParameters descriptor_parameters_{};
    PlatformData platform_data_{};
    FilterRecord record_{};
    std::intptr_t data_ = 0;
    OSErr result_ = noErr;
    std::optional<descriptor> recorded_;
    std::uint32_t host_version_ = default_host_version;
    monitor_conversion conversion_;
    std::function<void(std::int32_t, std::int32_t)> progress_listener_;
    std::vector<progress_call> progress_calls_;
    bool cancel_requested_ = false;
    bool offer_descriptors_ = true;
};

} // namespace pshost
