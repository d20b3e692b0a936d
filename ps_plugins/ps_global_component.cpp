#include "ps_plugins/ps_global_component.h"

#include "ps_plugins/ps_host_interface.h"
#include "theme/effect/create_component.h"

#include <optional>

namespace vx1 {

global_component_holder::global_component_holder(const factory& make) noexcept
{
    try {
        component_.reset(make());
    } catch (...) {
        component_.reset();
    }
}

global_component_holder::~global_component_holder()
{
    if (component_)
        component_->detach_host();
    component_.reset();
}

icomponent_v1* global_component_holder::get()
{
    if (!host_attached_ && component_) {
        try {
            component_->attach_host(std::make_shared<ps_host_interface>(component_));
        } catch (...) {
            // An attach cut short (memory ran out) leaves a host without its
            // parameters or its theme; undone here, the next start attaches
            // afresh as a newly loaded module would.
            try {
                component_->detach_host();
            } catch (...) {
            }
            throw;
        }
        host_attached_ = true;
    }
    return component_.get();
}

namespace {

// The build word is recorded before the component is made, so its plug-in
// identifier names the Photoshop build.
icomponent_v1* make_photoshop_component()
{
    set_plugin_build_word(build_word_photoshop);
    return create_ccomponent();
}

// Made while the module loads, after every constant it needs (ids and the
// utilities are constant-initialised); destroyed when the module unloads.
std::optional<global_component_holder> the_holder;

} // namespace

void init_global_component()
{
    if (!the_holder)
        the_holder.emplace(make_photoshop_component);
}

icomponent_v1* get_component() { return the_holder ? the_holder->get() : nullptr; }

} // namespace vx1
