#include "ps_plugins/ps_selectors.h"

#include "framework/component.h"
#include "framework/utils.h"
#include "ps_plugins/ps_global_component.h"
#include "ps_plugins/ps_host_interface.h"
#include "ps_plugins/ps_host_memory.h"
#include "ps_plugins/ps_stored_state.h"

#include <string>

namespace vx1 {
namespace {

constexpr std::int32_t host_version_index = 0;

std::string version_text(const tVersion& v)
{
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) + "." +
           std::to_string(v.build);
}

// Acquiring the Property suite fails by throwing the host's code.
const PSPropertySuite1& the_property_suite()
{
    // The pointer is kept by reference, so the suite is acquired on the first call and reused
    // after that; a failed acquisition leaves it null and is tried again next time.
    const PSPropertySuite1*& suite = property_suite();
    if (!suite) {
        const void* s = nullptr;
        const SPBasicSuite* basic = basic_suite();
        if (!basic)
            throw SPErr(errPlugInHostInsufficient);
        if (SPErr err = basic->AcquireSuite(kPSPropertySuite, kPSPropertySuiteVersion1, &s); err != kSPNoError)
            throw err;
        if (!s)
            throw SPErr(kSPSuiteNotFoundError);
        suite = static_cast<const PSPropertySuite1*>(s);
    }
    return *suite;
}

} // namespace

// The host is asked by interface name; null when the component has no host or the host does not
// answer to that name.
ps_host_interface* photoshop_host(icomponent_v1& component)
{
    std::shared_ptr<ihost_v1> host = component.get_host();
    void* self = nullptr;
    if (!host || !host->query_interface("ps_host_interface", &self))
        return nullptr;
    return static_cast<ps_host_interface*>(self);
}

void init_filter_globals(filter_globals& g)
{
    g.document = g.record ? g.record->documentInfo : nullptr;
    // Both suites are requested even if one is missing, and the parameters handle is still made; a
    // missing suite only sets errPlugInHostInsufficient as the result.
    g.channel_ports = static_cast<const PSChannelPortsSuite3*>(
        acquire_suite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion3));
    g.buffer = static_cast<const PSBufferSuite2*>(acquire_suite(kPSBufferSuite, kPSBufferSuiteVersion2));
    if (!g.channel_ports || !g.buffer)
        g.set_result(errPlugInHostInsufficient);
    ensure_parameters_handle(g);
}

void ensure_parameters_handle(filter_globals& g)
{
    FilterRecord* record = g.record;
    // An existing handle is left alone, so the flag and settings it carries survive repeated calls
    // from each selector.
    if (!record || record->parameters)
        return;
    Handle h = record->handleProcs && record->handleProcs->newProc ? record->handleProcs->newProc(1) : nullptr;
    if (!h) {
        g.set_result(memFullErr);
        return;
    }
    record->parameters = h;
    // A new handle holds whatever the host left in it; the flag starts clear.
    set_show_editor_flag(g, 0);
}

void ps_about(AboutRecord*)
{
    icomponent_v1* component = get_component();
    std::shared_ptr<ihost_v1> host = component ? component->get_host() : nullptr;
    iutils* utils = get_utils();
    // Without a component, host or utils object no box is shown and nothing is reported.
    if (!component || !host || !utils)
        return;
    native_window_handle parent = nullptr;
    host->get_parent_window(parent);
    const std::string text = component->get_product_name() + " v" + version_text(component->get_version()) +
                             "\nHost name: " + host->get_host_name() +
                             "\nHost version: v" + version_text(host->get_host_version());
    utils->show_ok_message_box(parent, component->get_vendor_name() + " - " + component->get_product_name(), text,
                               "");
}

void ps_filter_parameters(filter_globals& g)
{
    ensure_parameters_handle(g);
    // A set flag makes the next start selector open the editor before rendering.
    set_show_editor_flag(g, 1);
}

void ps_filter_prepare(filter_globals& g)
{
    set_module_handle(own_module_instance());
    ensure_parameters_handle(g);
}

void ps_filter_start(filter_globals& g)
{
    std::intptr_t version = 0;
    if (OSErr err = the_property_suite().GetPropertyProc(kPhotoshopSignature, propVersion, host_version_index,
                                                         &version, nullptr);
        err != noErr) {
        g.set_result(err);
        return;
    }
    // The property packs major, minor and patch into one word, e.g. 0x00150203 gives 21.2.3 with
    // build 0.
    const auto v = std::uint32_t(version);
    set_ps_host_version({std::int32_t(v >> 16), std::int32_t((v >> 8) & 0xFF), std::int32_t(v & 0xFF), 0});

    ensure_parameters_handle(g);
    // The registry is read before the descriptor, so a value stored in both ends as the descriptor
    // has it; the first failure stops the pass.
    for (std::int16_t (*read)(filter_globals&) : {read_registry_state, read_script_descriptor})
        if (const std::int16_t status = read(g); status != noErr) {
            // Memory that ran out is said as such, not as damaged settings.
            g.set_result(status == memFullErr ? memFullErr : errPlugInStateNotLoaded);
            return;
        }
    g.document = g.record->documentInfo;

    icomponent_v1* component = get_component();
    ps_host_interface* host = component ? photoshop_host(*component) : nullptr;
    if (!host) {
        g.set_result(nilHandleErr);
        return;
    }
    // The flag is cleared after the editor runs, so a later start with the same handle renders
    // without showing it again.
    if (show_editor_flag(g) != 0) {
        ps_run_editor(g);
        set_show_editor_flag(g, 0);
    }
    // A result set by the editor, such as -109 when it could not open, ends the pass before any
    // image is read.
    if (g.result_code() != noErr)
        return;
    if (host->take_cancel_request()) {
        g.set_result(userCanceledErr);
        return;
    }
    // Whatever the pass ends with, the document-size images go with it.
    const at_scope_exit release_images([host] { host->release_images(); });
    host->read_source_image(g, false);
    host->request_refresh();
    host->render_image(g, false);
    host->write_result_image(g);
}

void ps_filter_finish(filter_globals& g)
{
    // Other failures to record leave the run as it is; settings lost for
    // want of memory are told, or the action would replay other values.
    const std::int16_t script = write_script_descriptor(g);
    const std::int16_t registry = write_registry_state(g);
    // Both stores are written even when the first one fails; only memFullErr from either becomes
    // the result.
    if (script == memFullErr || registry == memFullErr)
        g.set_result(memFullErr);
}

} // namespace vx1
