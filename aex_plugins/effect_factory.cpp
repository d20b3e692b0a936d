/*
 * Wraps a newly created effect component in a shared pointer that owns it.
 */
#include "aex_plugins/effect_factory.h"

#include "theme/effect/create_component.h"

namespace vx1 {

std::shared_ptr<icomponent_v1> make_effect_component()
{
    return std::shared_ptr<icomponent_v1>(create_ccomponent());
}

} // namespace vx1
