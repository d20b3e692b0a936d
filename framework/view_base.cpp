/*
 * Implements the base editor view. The view reaches its component only through a weak pointer, so
 * each call that needs the component locks it first and does nothing once it is gone. Opening
 * builds the content, pushes every parameter's value to the listeners and then settles the
 * component's undo history. Closing and destruction drop the listeners and destroy a still valid
 * window.
 */
#include "framework/view_base.h"

#include "framework/debug_output.h"
#include "framework/host.h"
#include "framework/ids.h"
#include "framework/utils.h"
#include "platform/vstgui/ccontrol.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace vx1 {

namespace {

constexpr std::int32_t min_view_width = 1024;
constexpr std::int32_t min_view_height = 528;
// From this width on the height follows the editor's aspect ratio, 528 / 988.
constexpr std::int32_t proportional_from_width = 1280;
constexpr double view_aspect = 0.5344129554655871;
constexpr double screen_share = 0.9;

} // namespace

// Example: a 1920 x 1080 monitor gives width 1728, and since that is at least 1280 the height is
// min(972, 923.47), so 1728 x 923. A 1280 x 1024 monitor gives width 1152, below 1280, so the
// height stays 528.
tSize preferred_view_size(std::int32_t screen_width, std::int32_t screen_height) noexcept
{
    const auto width =
        static_cast<std::int32_t>(std::max<double>(min_view_width, screen_share * screen_width));
    std::int32_t height = min_view_height;
    if (width >= proportional_from_width)
        height = static_cast<std::int32_t>(std::min(screen_share * screen_height, width * view_aspect));
    return {width, height};
}

cview_v1::cview_v1(std::weak_ptr<icomponent_v1> component) : component_(std::move(component)) {}

cview_v1::~cview_v1()
{
    listeners_.clear();
    if (window_ && window_->is_valid())
        window_->destroy();
}

bool cview_v1::query_interface(const std::string& name, void** out)
{
    return answer_query_interface(class_ids::cview_v1, name, this, out);
}

tSize cview_v1::get_preferred_size()
{
    // Stays null when the component is gone or has no host, and get_screen_size then measures the
    // primary monitor.
    native_window_handle parent = nullptr;
    if (const auto component = component_.lock())
        if (const auto host = component->get_host())
            host->get_parent_window(parent);
    std::int32_t width = 0, height = 0;
    get_utils()->get_screen_size(parent, width, height);
    return preferred_view_size(width, height);
}

bool cview_v1::open(std::shared_ptr<window> window)
{
    if (is_open() || !window || !window->get_native_handle()) {
        debug_output(fmt::format("Cannot open GUI window."));
        return false;
    }
    window_ = std::move(window);
    // Content is made before the refresh so that listeners it registers are told the current
    // values. The component's snapshot and history calls come last, once the controls show that
    // state.
    create_content();
    refresh_all_parameters(false);
    if (const auto component = component_.lock()) {
        component->take_snapshot();
        component->clear_history();
    }
    return true;
}

void cview_v1::close()
{
    listeners_.clear();
    if (window_ && window_->is_valid())
        window_->destroy();
}

bool cview_v1::is_open()
{
    return window_ && window_->get_native_handle() && window_->get_window_handle() &&
           window_->is_valid();
}

bool cview_v1::is_editing()
{
    return editing_;
}

bool cview_v1::idle()
{
    // False when no window has been given yet.
    return window_ && window_->pump_messages();
}

void cview_v1::create_content() {}

void cview_v1::on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool notify)
{
    if (!is_open())
        return;
    // A listener may add or remove listeners while it is told: the ones
    // present at the start are told, except those removed meanwhile.
    const std::vector<iparameter_change_listener_v1*> told(listeners_.begin(), listeners_.end());
    for (iparameter_change_listener_v1* listener : told)
        if (listeners_.contains(listener))
            listener->on_parameter_changed(parameter, notify);
}

void cview_v1::refresh_all_parameters(bool notify)
{
    const auto component = component_.lock();
    if (!component)
        return;
    // Each call does nothing unless the view is open.
    for (int i = 0; i < component->get_parameter_count(); ++i)
        on_parameter_changed(component->get_parameter_by_index(i), notify);
}

void cview_v1::add_parameter_change_listener(iparameter_change_listener_v1* listener)
{
    listeners_.insert(listener);
}

void cview_v1::remove_parameter_change_listener(iparameter_change_listener_v1* listener)
{
    listeners_.erase(listener);
}

void cview_v1::valueChanged(VSTGUI::CControl*) {}

void cview_v1::controlBeginEdit(VSTGUI::CControl* control)
{
    editing_ = true;
    // editing_ is a single flag, not a count: the first end of two overlapping gestures clears it.
    push_undo_state_for(control, true);
}

void cview_v1::controlEndEdit(VSTGUI::CControl* control)
{
    editing_ = false;
    push_undo_state_for(control, false);
}

void cview_v1::push_undo_state_for(VSTGUI::CControl* control, bool advance)
{
    const auto component = component_.lock();
    if (!component || !control)
        return;
    // Controls whose tag names no parameter of the component push no undo state.
    const auto id = static_cast<id_t>(control->getTag());
    if (component->get_parameter_by_id(id))
        component->push_undo_state(advance);
}

} // namespace vx1
