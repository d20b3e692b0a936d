#include "ps_plugins/ps_global_component.h"

#include "framework/out_of_memory.h"
#include "ps_plugins/ps_host_interface.h"
#include "theme/effect/create_component.h"

#include <new>
#include <optional>
#include <system_error>

namespace vx1 {

global_component_holder::global_component_holder(const factory& make) noexcept
{
    try {
        make_ = make;
        make_component();
    } catch (...) {
        component_.reset();
    }
}

void global_component_holder::make_component()
{
    if (!make_)
        return;
    host_attached_ = false;
    try {
        // The shared pointer's own block is part of the making: a component
        // whose block could not be had is deleted by reset.
        component_.reset(make_());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::system_error& e) {
        // The theme folder's listing runs short of memory as a system error.
        if (means_out_of_memory(e.code()))
            throw;
        make_ = nullptr;
    } catch (...) {
        // Not for want of memory: the module stays without a component, as
        // with a factory that gives none.
        make_ = nullptr;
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
    if (!component_) {
        make_component();
        // The factory gives null only when memory ran short while the
        // component was made: asked again at the next use.
        if (!component_ && make_)
            throw std::bad_alloc();
    }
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
