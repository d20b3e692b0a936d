#pragma once
// The effect instance a command is about: its sequence data locked for the
// command, the live component under the data's id and that component's host
// object. Any of them may be missing; the handlers decide what that means.
#include "aex_plugins/aex_host_interface.h"
#include "aex_plugins/aex_sequence_data.h"
#include "platform/ae/suite_handler.h"

namespace vx1 {

class aex_instance {
public:
    aex_instance(PF_InData* in_data, AEGP_SuiteHandler& suites);

    bool has_sequence_data() const { return has_data_; }
    const std::shared_ptr<icomponent_v1>& component() const { return component_; }
    const std::shared_ptr<aex_host_interface>& host() const { return host_; }
    // Component and host object both there.
    bool complete() const { return component_ && host_; }

private:
    bool has_data_;
    locked_sequence_data data_;
    std::shared_ptr<icomponent_v1> component_;
    std::shared_ptr<aex_host_interface> host_;
};

} // namespace vx1
