/*
 * The framework's default host gives fixed answers for the host facts and offers no colour
 * management, parent window or conversions. It also acts as an event hub. handle_event first
 * updates the dirty and unknown-parameter flags according to the event type, then forwards the
 * event to the component if the component still exists. request_refresh goes through the same
 * path.
 */
#include "framework/host.h"

#include "framework/component.h"

namespace vx1 {

chost_v1::chost_v1(std::weak_ptr<icomponent_v1> component) : component_(std::move(component)) {}

bool chost_v1::query_interface(const std::string& name, void** out)
{
    return answer_query_interface(class_ids::chost_v1, name, this, out);
}

host_kind chost_v1::get_host_kind()
{
    return host_kind::standalone;
}

std::string chost_v1::get_vendor_name()
{
    return "Vexmora";
}

std::string chost_v1::get_host_name()
{
    return "VX Default Host V1";
}

tVersion chost_v1::get_host_version()
{
    return {1, 3, 0, 0};
}

int chost_v1::get_language()
{
    return 0;
}

bool chost_v1::get_parent_window(native_window_handle&)
{
    return false;
}

tExtraInfo chost_v1::get_extra_info()
{
    return {0, 24};
}

bool chost_v1::has_color_management()
{
    return false;
}

bool chost_v1::convert_color(tColorARGB&)
{
    return false;
}

bool chost_v1::convert_image(image&)
{
    return false;
}

bool chost_v1::request_refresh()
{
    // The refresh goes through handle_event, so it both sets the dirty flag and reaches the
    // component.
    handle_event(host_event_v1(host_event_type::refresh_requested, invalid_id));
    return true;
}

void chost_v1::handle_event(host_event_v1 event)
{
    switch (event.type) {
    case host_event_type::component_attached:
        // A newly attached component starts with no unmatched stored ids reported.
        unknown_parameters_ = false;
        break;
    case host_event_type::parameter_changed:
    case host_event_type::parameter_changed_quiet:
    case host_event_type::refresh_requested:
        // Any parameter change or refresh sets the flag, and render_begin clears it, so is_dirty
        // tells whether something changed since the last render began.
        dirty_.exchange(true);
        break;
    case host_event_type::render_begin:
        dirty_.exchange(false);
        break;
    case host_event_type::unknown_parameter:
        unknown_parameters_ = true;
        break;
    default:
        break;
    }
    // The flags are updated before forwarding, so the component already sees them changed. A
    // component that is gone gets nothing.
    if (auto component = component_.lock())
        component->on_host_event(std::move(event));
}

bool chost_v1::is_dirty()
{
    return dirty_.load();
}

bool chost_v1::has_unknown_parameters()
{
    return unknown_parameters_;
}

} // namespace vx1
