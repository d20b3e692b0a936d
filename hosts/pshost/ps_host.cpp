/*
 * Implements the simulated host object and the C procedures a filter calls back into. Those
 * procedures reach the host through active_host, which the constructor and every call point at the
 * calling object, so the most recently used host answers. call hands the entry point either an
 * AboutRecord or the FilterRecord with a freshly built document description. run_steps drives a
 * list of selectors, passes an action's settings in as a descriptor handle, and keeps what the
 * finish step leaves as the recorded action. Suite acquires and releases are counted process-wide.
 */
#include "hosts/pshost/ps_host.h"

#include "hosts/pshost/ps_failures.h"
#include "hosts/pshost/host_call.h"
#include "hosts/pshost/ps_handles.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pshost {
namespace {

ps_host* active_host = nullptr;
// Raised by each successful acquire, lowered by each release.
std::atomic<long> outstanding{0};
constexpr SPErr bad_request = -1;
constexpr SPErr property_undefined = -30901;

// ---- suites

OSErr get_property(std::uint32_t signature, std::uint32_t key, std::int32_t index, std::intptr_t* simple, Handle*)
{
    // An injected failure takes precedence even over a valid request.
    if (OSErr err = OSErr(failure_code("GetPropertyProc")))
        return err;
    // Only the version property under the Photoshop signature, at index 0, is defined; the handle
    // argument is never written.
    if (!active_host || !simple || signature != kPhotoshopSignature || key != propVersion || index != 0)
        return OSErr(property_undefined);
    *simple = std::intptr_t(active_host->host_version());
    return noErr;
}

SPErr convert_to_monitor_rgb(ColorSpace_T space, void* in, void* out, std::int16_t count)
{
    if (!active_host || !in || !out || count < 0)
        return bad_request;
    if (SPErr err = failure_code("ConvertToMonitorRGB"))
        return err;
    return active_host->convert_to_monitor(space, static_cast<const std::uint8_t*>(in),
                                           static_cast<std::uint8_t*>(out), count);
}

Ptr buffer_new(std::uint32_t* requested, std::uint32_t minimum)
{
    // A null requested size falls back to the minimum, and the size granted is not written back.
    const std::uint32_t size = requested ? *requested : minimum;
    // The first four of eight header bytes hold the size, and the returned address stays as
    // aligned as the one malloc gave.
    auto* block = static_cast<std::uint32_t*>(std::malloc(std::size_t(size) + 8));
    if (!block)
        return nullptr;
    block[0] = size;
    return reinterpret_cast<Ptr>(block + 2);
}

void buffer_dispose(Ptr* buffer)
{
    if (buffer && *buffer) {
        // Steps back over the header to malloc's address and nulls the caller's pointer, so a
        // second dispose does nothing.
        std::free(reinterpret_cast<std::uint32_t*>(*buffer) - 2);
        *buffer = nullptr;
    }
}

std::uint32_t buffer_size(Ptr buffer) { return buffer ? (reinterpret_cast<std::uint32_t*>(buffer) - 2)[0] : 0; }
// Always reports 1 << 30 bytes available.
std::uint32_t buffer_space() { return 1u << 30; }

const void* suite_named(const char* name, std::int32_t version)
{
    // Built once and handed out by address, so every acquire of a suite returns the same table.
    static const PSBufferSuite2 buffer{guarded<buffer_new>, guarded<buffer_dispose>, guarded<buffer_size>,
                                       guarded<buffer_space>};
    static const PSPropertySuite1 property{guarded<get_property>};
    static const PSColorSpaceSuite1 colour_space{guarded<convert_to_monitor_rgb>};
    const std::string_view n = name;
    // A suite is found only at the exact version listed here.
    if (n == kPSChannelPortsSuite && version == kPSChannelPortsSuiteVersion3)
        return &channel_ports_suite();
    if (n == kPSBufferSuite && version == kPSBufferSuiteVersion2)
        return &buffer;
    if (n == kPSPropertySuite && version == kPSPropertySuiteVersion1)
        return &property;
    if (n == kPSColorSpaceSuite && version == kPSColorSpaceSuiteVersion1)
        return &colour_space;
    if (n == kPSActionDescriptorSuite && version == kPSActionDescriptorSuiteVersion5)
        return &action_descriptor_suite();
    if (n == kPSDescriptorRegistrySuite && version == kPSDescriptorRegistrySuiteVersion1)
        return &descriptor_registry_suite();
    return nullptr;
}

SPErr acquire_suite(const char* name, std::int32_t version, const void** suite)
{
    if (!name || !suite)
        return kSPSuiteNotFoundError;
    *suite = nullptr;
    // Withdrawal is checked before the lookup, so a suite the host has can still be hidden.
    if (suite_withdrawn(name, version))
        return kSPSuiteNotFoundError;
    const void* s = suite_named(name, version);
    if (!s)
        return kSPSuiteNotFoundError;
    *suite = s;
    ++outstanding;
    return kSPNoError;
}

SPErr release_suite(const char*, std::int32_t)
{
    // Counts every release whatever its name, so outstanding_suites returns to zero only when
    // releases match acquires in number.
    --outstanding;
    return kSPNoError;
}

SPBasicSuite basic_suite{guarded<acquire_suite>, guarded<release_suite>};

void progress(std::int32_t done, std::int32_t total)
{
    // Progress reported with no host is dropped.
    if (active_host)
        active_host->on_progress(done, total);
}

Boolean test_abort() { return active_host && active_host->cancel_requested(); }

OSErr advance_state() { return noErr; }

} // namespace

ps_host::ps_host(const std::string& module_path, const std::string& registry_file)
    : module_path_(module_path), registry_(registry_file), handle_procs_(pshost::handle_procs()),
      read_procs_(read_descriptor_procs()), write_procs_(write_descriptor_procs())
{
    // This host becomes the one the procedures answer for, replacing any earlier one.
    active_host = this;
    set_active_registry(&registry_);
    record_.abortProc = test_abort;
    record_.progressProc = progress;
    record_.advanceState = advance_state;
    record_.handleProcs = &handle_procs_;
    record_.platformData = &platform_data_;
    record_.sSPBasic = &basic_suite;
    // A failed load does not throw; loaded and load_error report it.
    load_module();
}

bool ps_host::load_module()
{
    // The old module goes first, so a failed reload leaves no entry point and call answers
    // nilHandleErr.
    unload_module();
    load_error_.clear();
    module_.emplace(module_path_);
    if (!module_->handle()) {
        load_error_ = "cannot load " + module_path_ + ": " + module_->error();
        return false;
    }
    entry_ = reinterpret_cast<PluginMainProc>(module_->symbol("PluginMain"));
    // A module without the entry point stays loaded, but loaded reports false.
    if (!entry_)
        load_error_ = module_path_ + " has no entry point PluginMain";
    return loaded();
}

void ps_host::unload_module()
{
    entry_ = nullptr;
    module_.reset();
}

ps_host::~ps_host()
{
    if (record_.parameters)
        dispose_handle(record_.parameters);
    if (descriptor_parameters_.descriptor)
        dispose_handle(descriptor_parameters_.descriptor);
    module_.reset();
    set_active_document(nullptr);
    set_active_registry(nullptr);
    // Cleared only if no other host has taken over since.
    if (active_host == this)
        active_host = nullptr;
}

void ps_host::set_document(ps_document* document)
{
    document_ = document;
    set_active_document(document);
}

OSErr ps_host::call(std::int16_t selector)
{
    if (!entry_)
        return nilHandleErr;
    // Every entry re-points the shared state at this host, so callbacks during the filter reach
    // this host's registry and document.
    active_host = this;
    set_active_registry(&registry_);
    set_active_document(document_);
    result_ = noErr;
    // The about selector gets only the platform data and the basic suite, not the filter record.
    if (selector == filterSelectorAbout) {
        AboutRecord about{&platform_data_, &basic_suite};
        entry_(selector, &about, &data_, &result_);
        return result_;
    }
    // Described anew on each call, so the ports match the channels' current addresses.
    record_.documentInfo = document_ ? document_->describe() : nullptr;
    descriptor_parameters_.descriptorParametersVersion = kCurrentDescriptorParametersVersion;
    descriptor_parameters_.readDescriptorProcs = &read_procs_;
    descriptor_parameters_.writeDescriptorProcs = &write_procs_;
    record_.descriptorParameters = offer_descriptors_ ? &descriptor_parameters_ : nullptr;
    entry_(selector, &record_, &data_, &result_);
    return result_;
}

OSErr ps_host::about() { return call(filterSelectorAbout); }

OSErr ps_host::run_steps(const std::vector<std::int16_t>& selectors, const descriptor* values, std::int16_t play_info)
{
    // A descriptor left from an earlier run is disposed before this run starts.
    if (descriptor_parameters_.descriptor)
        dispose_handle(descriptor_parameters_.descriptor);
    descriptor_parameters_.descriptor = nullptr;
    if (values) {
        // Without its settings the filter would run with whatever it held,
        // and the run be recorded as such: Photoshop refuses the run instead.
        try {
            // An allocation failure leaves the handle null, which becomes memFullErr below.
            descriptor_parameters_.descriptor = descriptor_to_handle(*values);
        } catch (const std::bad_alloc&) {
        }
        if (!descriptor_parameters_.descriptor)
            return memFullErr;
    }
    descriptor_parameters_.playInfo = play_info;
    descriptor_parameters_.recordInfo = plugInDialogOptional;
    // The progress list covers only this run.
    progress_calls_.clear();
    OSErr result = noErr;
    for (std::int16_t selector : selectors) {
        // The first selector that fails ends the run, and the later ones are not called.
        result = call(selector);
        if (result != noErr)
            break;
    }
    // What the finish selector left is the run's record, as an action records it.
    if (result == noErr && offer_descriptors_) {
        // A record the host cannot keep fails the run, as the settings it
        // cannot hand over do.
        try {
            descriptor d;
            // A missing descriptor, or one that does not decode, leaves the previous recording in
            // place.
            if (descriptor_parameters_.descriptor && descriptor_from_handle(descriptor_parameters_.descriptor, d))
                recorded_ = std::move(d);
        } catch (const std::bad_alloc&) {
            result = memFullErr;
        }
    }
    // Disposed on every path once the selectors have run, so no descriptor is held between runs.
    if (descriptor_parameters_.descriptor)
        dispose_handle(descriptor_parameters_.descriptor);
    descriptor_parameters_.descriptor = nullptr;
    return result;
}

OSErr ps_host::run_from_menu()
{
    return run_steps({filterSelectorParameters, filterSelectorPrepare, filterSelectorStart, filterSelectorFinish},
                     nullptr, plugInDialogDisplay);
}

OSErr ps_host::repeat_last()
{
    // With nothing recorded yet, the steps run without a descriptor.
    return run_steps({filterSelectorPrepare, filterSelectorStart, filterSelectorFinish},
                     recorded_ ? &*recorded_ : nullptr, plugInDialogDontDisplay);
}

OSErr ps_host::play(const action& a)
{
    return run_steps({filterSelectorPrepare, filterSelectorStart, filterSelectorFinish}, &a.values,
                     a.with_dialog ? plugInDialogDisplay : plugInDialogDontDisplay);
}

action ps_host::recorded_action(bool with_dialog) const
{
    // With no recording, the action carries an empty descriptor.
    return action{recorded_ ? *recorded_ : descriptor{}, with_dialog};
}

long ps_host::outstanding_suites() { return outstanding.load(); }

SPErr ps_host::convert_to_monitor(ColorSpace_T space, const std::uint8_t* in, std::uint8_t* out, std::int16_t count)
{
    if (conversion_)
        return conversion_(space, in, out, count);
    // With no conversion installed, each colour is copied unchanged as four bytes, so count
    // colours copy count * 4 bytes.
    std::memcpy(out, in, std::size_t(count) * 4);
    return kSPNoError;
}

void ps_host::on_progress(std::int32_t done, std::int32_t total)
{
    // Recorded before the listener runs, so the listener sees the call already in the list.
    progress_calls_.push_back({done, total});
    if (progress_listener_)
        progress_listener_(done, total);
}

} // namespace pshost
