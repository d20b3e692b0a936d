// Sequence data: made at setup, restored at resetup, written at flatten and
// given back at setdown.
#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_host_interface.h"
#include "aex_plugins/aex_sequence_data.h"
#include "aex_plugins/effect_factory.h"
#include "framework/localized_text.h"
#include "platform/ae/suite_handler.h"

#include <algorithm>
#include <cstring>
#include <regex>

namespace vx1 {
namespace {

// Before use, resetup replaces each $plugin with the component's product name and passes the text,
// with its en and de sections, to get_localized_text with the host's language.
constexpr const char* unknown_parameters_message =
    "{en:Parameters from $plugin can't be converted. Your image could look wrong. Please use the "
    "version of $plugin you used to store the project or put a fresh instance to the clip. You can "
    "use the presets in the GUI to convert your settings.}{de:Die Einstellungen der alten $plugin "
    "Version konnten nicht geladen werden. Bitte nutze die alte Version oder ziehe eine neue Instanz "
    "des Plugins auf den Clip. Du kannst die Presets in der GUI verwenden um die Einstellungen zu "
    "konvertieren.}";

// Copies at most PF_MAX_RETURN_MSG_LEN bytes and ends them with a zero byte, so longer text is cut
// off at that length.
void copy_return_message(PF_OutData* out_data, const std::string& text)
{
    std::size_t n = std::min<std::size_t>(text.size(), PF_MAX_RETURN_MSG_LEN);
    std::memcpy(out_data->return_msg, text.data(), n);
    out_data->return_msg[n] = 0;
}

// Whether the handle holds a whole header and the state it announces.
bool holds_state(const PF_HandleSuite2* handles, PF_Handle h, const aex_sequence_header& header)
{
    // Without a size query the handle is taken to hold only a header, so any state_size above zero
    // fails. With a query, a 40-byte state needs at least header_size + 40 bytes.
    std::uint64_t size = handles->host_get_handle_size ? handles->host_get_handle_size(h)
                                                       : aex_sequence_data::header_size;
    // A negative state_size read from damaged bytes fails before the addition, which is done in 64
    // bits and so cannot overflow for any int32.
    return header.state_size >= 0 &&
           size >= aex_sequence_data::header_size + std::uint64_t(header.state_size);
}

bool holds_header(const PF_HandleSuite2* handles, PF_Handle h)
{
    // Without a size query the header is assumed to be present.
    return !handles->host_get_handle_size ||
           handles->host_get_handle_size(h) >= aex_sequence_data::header_size;
}

} // namespace

// Makes a new component and a handle sized for the header plus its current state, but writes only
// the header. The state bytes are filled in at flatten. The component is registered under a newly
// drawn id together with this handle.
PF_Err aex_sequence_setup(PF_InData* in_data, PF_OutData* out_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* handles = suites.HandleSuite2();
    std::shared_ptr<icomponent_v1> component = make_effect_component();
    if (!component)
        return PF_Err_OUT_OF_MEMORY;
    // The host interface is given the component so that host events can reach it.
    component->attach_host(std::make_shared<aex_host_interface>(component));

    byte_vector state = component->get_state();
    PF_Handle h = handles->host_new_handle(state.size() + aex_sequence_data::header_size);
    if (!h)
        return PF_Err_OUT_OF_MEMORY;
    auto* bytes = static_cast<std::uint8_t*>(handles->host_lock_handle(h));
    if (!bytes) {
        // The handle is given back, so a failed lock leaves nothing allocated.
        handles->host_dispose_handle(h);
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    aex_sequence_header header{aex_sequence_data::magic, std::int32_t(state.size()), draw_instance_id()};
    write_sequence_header(bytes, header);
    // Registration happens before the host receives the handle, so later find_component calls on
    // these bytes find the component.
    live_components().insert(header.id, component, h);
    out_data->sequence_data = h;
    handles->host_unlock_handle(h);
    return PF_Err_NONE;
}

// Binds sequence data to a component, loads the stored state, resizes the handle if the loaded
// state's size differs, and raises a message when the host reports unknown parameters.
PF_Err aex_sequence_resetup(PF_InData* in_data, PF_OutData* out_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* handles = suites.HandleSuite2();
    if (!in_data->sequence_data)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    PF_Handle h = in_data->sequence_data;
    locked_sequence_data data(handles, h);
    if (!data.bytes())
        return aex_sequence_setup(in_data, out_data);
    if (!holds_header(handles, h))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;

    aex_sequence_header header = read_sequence_header(data.bytes());
    std::shared_ptr<icomponent_v1> component = find_component(data.bytes());
    if (!component) {
        // A new component is made only for bytes with the right magic. It keeps the stored id, so
        // copies carrying the same id share it.
        if (header.magic != aex_sequence_data::magic)
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        // A component that cannot be made is memory the host may give back
        // later, not damaged data.
        component = make_effect_component();
        if (!component)
            return PF_Err_OUT_OF_MEMORY;
        component->attach_host(std::make_shared<aex_host_interface>(component));
        live_components().insert(header.id, component, h);
    } else {
        // The id is already live, for example in a copy of the data, so this handle becomes one
        // more reference to the same component.
        live_components().add_reference(header.id, h);
    }
    if (!holds_state(handles, h, header))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;

    const std::uint8_t* state = data.bytes() + aex_sequence_data::header_size;
    byte_vector block(state, state + header.state_size);
    bool loaded;
    {
        // Render threads read and write the component's parameters while holding this mutex.
        std::lock_guard lock(render_mutex());
        loaded = component->set_state(block, true);
    }
    if (!loaded)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // The handle is unlocked before the resize below.
    data.unlock();

    std::uint64_t current_size = component->get_state_size();
    // The loaded component may report a different state size. For example, a header that says 100
    // with a component that now says 120 gives a handle of header_size + 120 and a rewritten
    // header.
    if (current_size != std::uint64_t(std::int64_t(header.state_size))) {
        // Resizing may move the handle, so the new handle is written through
        // in_data->sequence_data and the registry entry is moved from h to it.
        if (const PF_Err err = handles->host_resize_handle(current_size + aex_sequence_data::header_size,
                                                           &in_data->sequence_data);
            err != PF_Err_NONE)
            return err == PF_Err_OUT_OF_MEMORY ? err : PF_Err_INTERNAL_STRUCT_DAMAGED;
        live_components().replace_reference(header.id, h, in_data->sequence_data);
        locked_sequence_data resized(handles, in_data->sequence_data);
        if (resized.bytes()) {
            header.state_size = std::int32_t(current_size);
            write_sequence_header(resized.bytes(), header);
            byte_vector now = component->get_state();
            // At most current_size bytes are copied, so a get_state larger than the reported size
            // cannot overrun the handle.
            std::memcpy(resized.bytes() + aex_sequence_data::header_size, now.data(),
                        std::min<std::size_t>(now.size(), current_size));
        }
    }

    std::shared_ptr<ihost_v1> host = component->get_host();
    if (host && host->has_unknown_parameters()) {
        // "$" starts a back-reference in the replacement; a product name keeps it literal.
        std::string product = std::regex_replace(component->get_product_name(), std::regex("\\$"), "$$$$");
        std::string text = std::regex_replace(std::string(unknown_parameters_message),
                                              std::regex("\\$plugin"), product);
        // This flag makes the host show return_msg.
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
        copy_return_message(out_data, get_localized_text(host->get_language(), text));
    }
    // The handle returned may be the resized one.
    out_data->sequence_data = in_data->sequence_data;
    return PF_Err_NONE;
}

// Copies the component's current state into the handle after the header. The handle is never
// resized here, so the state size must still equal the one the header records.
PF_Err aex_sequence_flatten(PF_InData* in_data, PF_OutData* out_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* handles = suites.HandleSuite2();
    if (!in_data->sequence_data)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    locked_sequence_data data(handles, in_data->sequence_data);
    if (!data.bytes() || !holds_header(handles, in_data->sequence_data))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    std::shared_ptr<icomponent_v1> component = find_component(data.bytes());
    if (!component)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    aex_sequence_header header = read_sequence_header(data.bytes());
    byte_vector state;
    {
        // Render threads may be in frame setup, writing the parameters.
        std::lock_guard lock(render_mutex());
        state = component->get_state();
    }
    // For example, a header that says 100 with a state now 120 bytes long is refused and nothing
    // is written.
    if (std::int64_t(state.size()) != header.state_size ||
        !holds_state(handles, in_data->sequence_data, header))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    std::memcpy(data.bytes() + aex_sequence_data::header_size, state.data(), state.size());
    out_data->sequence_data = in_data->sequence_data;
    return PF_Err_NONE;
}

// Reads the id, drops this handle's reference to the component where that applies, and disposes of
// the handle.
PF_Err aex_sequence_setdown(PF_InData* in_data, PF_OutData* out_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* handles = suites.HandleSuite2();
    PF_Handle h = in_data->sequence_data;
    if (!h)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    locked_sequence_data data(handles, h);
    if (!data.bytes() || !holds_header(handles, h) || !find_component(data.bytes()))
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    instance_id id = read_sequence_header(data.bytes()).id;
    data.unlock();

    // Premiere Pro may still render from copies it made of the data; its
    // components stay until global setdown. Elsewhere a component goes with
    // the last sequence data that carries its id.
    std::shared_ptr<icomponent_v1> released;
    // Under Premiere Pro, released stays null, so no component is detached here.
    if (in_data->appl_id != PF_APPL_ID_PREMIERE_PRO)
        released = live_components().release_reference(id, h);
    if (released) {
        // Detaching under the render mutex keeps render threads from using the host during the
        // detach.
        std::lock_guard lock(render_mutex());
        released->detach_host();
    }
    // The handle is disposed of in every host, whether or not a component was released.
    handles->host_dispose_handle(h);
    in_data->sequence_data = nullptr;
    out_data->sequence_data = nullptr;
    return PF_Err_NONE;
}

} // namespace vx1
