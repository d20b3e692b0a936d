/*
 * Gives the effect's boolean parameters their host flags: the hidden kind reports hidden only, and
 * the bypass kind, built through the hidden kind's constructor, adds the bypass flag.
 */
#include "theme/effect/huedial_parameters.h"

#include <utility>

namespace vx1 {

parameter_flags huedial_hidden_boolean_param::get_flags()
{
    return parameter_flag::hidden;
}

huedial_bypass_parameter::huedial_bypass_parameter(const std::shared_ptr<icomponent_v1>& component,
                                                   std::string name, bool default_value)
    : huedial_hidden_boolean_param(component, std::move(name), default_value)
{
}

parameter_flags huedial_bypass_parameter::get_flags()
{
    return parameter_flag::hidden | parameter_flag::bypass;
}

} // namespace vx1
