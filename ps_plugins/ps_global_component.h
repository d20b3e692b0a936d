#pragma once
// The one component of the Photoshop build: made when the module loads,
// attached to its host object on first use, detached and released when the
// module unloads.
#include "framework/component.h"

#include <functional>
#include <memory>

namespace vx1 {

class global_component_holder {
public:
    using factory = std::function<icomponent_v1*()>;
    // Owns what make returns; a null or throwing factory leaves no component
    // for now. Nothing thrown leaves: the holder is made while the module
    // loads, where an exception would end the host.
    explicit global_component_holder(const factory& make) noexcept;
    // Detaches the host object before the component is released.
    ~global_component_holder();
    global_component_holder(const global_component_holder&) = delete;
    global_component_holder& operator=(const global_component_holder&) = delete;

    // Asks the factory again while there is no component: memory that ran
    // out while the module loaded, or at an earlier call, is no lasting fault,
    // and is passed on as std::bad_alloc, as is a factory that gives null
    // (create_ccomponent's way of saying that memory ran short). Then
    // attaches a new ps_host_interface until one attach has succeeded (an
    // attach that throws is undone and the exception passed on); then the
    // component, or null once the factory failed for another reason.
    icomponent_v1* get();
    bool host_attached() const noexcept { return host_attached_; }

private:
    void make_component();

    factory make_;
    std::shared_ptr<icomponent_v1> component_;
    bool host_attached_ = false;
};

// The module's holder, made at load from create_ccomponent.
void init_global_component();
// The module's component (null when none could be made); the caller does not
// own it, and it stays valid until the module unloads.
icomponent_v1* get_component();

} // namespace vx1
