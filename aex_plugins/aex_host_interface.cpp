/*
 * Implements the component's host object for After Effects and Premiere Pro. Facts about the
 * application come from the running executable, learnt at each construction into statics shared
 * under a mutex, and from the host kind that global setup stored. Colour conversion goes through
 * the frame grabber set while the editor is open and is unavailable without one. handle_event
 * watches attach, quiet-change and enable events to keep the enabled bits and the set of changed
 * indices that the parameter mapping later reads. It then passes every event on to the base host.
 */
#include "aex_plugins/aex_host_interface.h"

#include "aex_plugins/aex_globals.h"
#include "aex_plugins/colour_grid.h"
#include "framework/component.h"
#include "framework/host_facts.h"
#include "framework/parameter.h"

#include <optional>
#include <string_view>

namespace vx1 {
namespace {

// Shared by every host object; these defaults stand until an executable is learnt.
std::mutex exe_facts_mutex;
std::string host_exe_name = "Host";
tVersion host_exe_version{1, 0, 0, 0};

constexpr std::string_view exe_extension = ".exe";

// The executable's name without folder and extension, and its file version.
// Both stay as they are when the executable cannot be learnt.
void learn_host_executable()
{
    std::string path = executable_path();
    if (path.empty())
        return;
    std::optional<tVersion> version = executable_file_version();
    // Both separators are searched, so "bin/app.exe" yields "app". A path with no separator leaves
    // the name empty, and then only the version is taken.
    std::size_t slash = path.find_last_of("\\/");
    std::string name;
    if (slash != std::string::npos) {
        name = path.substr(slash + 1);
        if (name.size() >= exe_extension.size() &&
            name.compare(name.size() - exe_extension.size(), exe_extension.size(), exe_extension) == 0)
            name.resize(name.size() - exe_extension.size());
    }
    std::lock_guard lock(exe_facts_mutex);
    if (version)
        host_exe_version = *version;
    if (!name.empty())
        host_exe_name = name;
}

} // namespace

aex_host_interface::aex_host_interface(std::weak_ptr<icomponent_v1> component)
    : chost_v1(std::move(component))
{
    learn_host_executable();
}

aex_host_interface::~aex_host_interface() = default;

host_kind aex_host_interface::get_host_kind() { return detected_host_kind(); }

std::string aex_host_interface::get_vendor_name() { return "Adobe"; }

std::string aex_host_interface::get_host_name()
{
    std::lock_guard lock(exe_facts_mutex);
    return host_exe_name;
}

tVersion aex_host_interface::get_host_version()
{
    std::lock_guard lock(exe_facts_mutex);
    return host_exe_version;
}

int aex_host_interface::get_language()
{
    return host_language_from_primary(thread_locale_primary_language());
}

bool aex_host_interface::get_parent_window(native_window_handle& out)
{
    // Until the editor has asked for the main window, the base host's answer is used.
    if (!main_window_handle())
        return chost_v1::get_parent_window(out);
    out = main_window_handle();
    return true;
}

bool aex_host_interface::has_color_management()
{
    return grabber_ && grabber_->viewer_has_color_transform();
}

bool aex_host_interface::convert_color(tColorARGB& colour)
{
    if (!grabber_ || !grabber_->display_grid_pixels())
        return false;
    convert_colour_on_grid(grabber_->display_grid_pixels(), colour);
    return true;
}

bool aex_host_interface::convert_image(image& img)
{
    if (!grabber_)
        return false;
    return convert_image_through_viewer(*grabber_, img);
}

void aex_host_interface::handle_event(host_event_v1 event)
{
    switch (event.type) {
    case host_event_type::component_attached:
        if (auto component = component_.lock()) {
            int count = component->get_parameter_count();
            // One bit per parameter, each taken from is_enabled at attach; a negative count leaves
            // the vector empty.
            enabled_.resize(std::size_t(count > 0 ? count : 0), false);
            for (int i = 0; i < count; ++i)
                if (auto p = component->get_parameter_by_index(i))
                    enabled_[std::size_t(i)] = p->is_enabled();
        }
        break;
    case host_event_type::parameter_changed_quiet:
        if (auto component = component_.lock()) {
            // The event's id is matched to an index by a linear scan. The mutex guards the set
            // against a concurrent pop_changed_parameter.
            std::lock_guard lock(changed_mutex_);
            int count = component->get_parameter_count();
            for (int j = 0; j < count; ++j) {
                auto p = component->get_parameter_by_index(j);
                if (p && p->get_id() == event.id) {
                    changed_.insert(j);
                    break;
                }
            }
        }
        break;
    case host_event_type::parameter_enabled_changed:
        if (auto component = component_.lock()) {
            int count = component->get_parameter_count();
            for (int j = 0; j < count; ++j) {
                auto p = component->get_parameter_by_index(j);
                if (p && p->get_id() == event.id) {
                    // Grows the vector when index j lies beyond its end, filling the new bits with
                    // false.
                    if (std::size_t(j) >= enabled_.size())
                        enabled_.resize(std::size_t(j) + 1, false);
                    enabled_[std::size_t(j)] = p->is_enabled();
                    break;
                }
            }
        }
        break;
    default:
        break;
    }
    // Every event, handled here or not, still reaches the base host.
    chost_v1::handle_event(std::move(event));
}

std::int32_t aex_host_interface::pop_changed_parameter()
{
    std::lock_guard lock(changed_mutex_);
    if (changed_.empty())
        return -1;
    // std::set keeps indices ordered, so pops run from the smallest index up, and a parameter
    // changed twice is queued once.
    std::int32_t first = *changed_.begin();
    changed_.erase(changed_.begin());
    return first;
}

void aex_host_interface::set_frame_grabber(layer_frame_grabber* grabber) { grabber_ = grabber; }

} // namespace vx1
