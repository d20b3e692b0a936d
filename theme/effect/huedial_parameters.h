#pragma once
// The effect's own boolean parameter kinds: hidden from the hosts, and the
// bypass switch among them.
#include <memory>
#include <string>

#include "framework/parameter.h"

namespace vx1 {

class huedial_hidden_boolean_param : public cparameter_boolean_v1 {
public:
    using cparameter_boolean_v1::cparameter_boolean_v1;
    ~huedial_hidden_boolean_param() override = default;

    parameter_flags get_flags() override;
};

class huedial_bypass_parameter : public huedial_hidden_boolean_param {
public:
    huedial_bypass_parameter(const std::shared_ptr<icomponent_v1>& component, std::string name,
                             bool default_value);
    ~huedial_bypass_parameter() override = default;

    parameter_flags get_flags() override;
};

} // namespace vx1
