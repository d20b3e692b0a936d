/*
 * Initialises in declaration order: the locked data, then the component found in its bytes, then
 * its host cast to the adapter type.
 */
#include "aex_plugins/aex_instance.h"

namespace vx1 {

aex_instance::aex_instance(PF_InData* in_data, AEGP_SuiteHandler& suites)
    : has_data_(in_data->sequence_data != nullptr),
      data_(suites.HandleSuite2(), in_data->sequence_data),
      component_(find_component(data_.bytes())),
      host_(component_ ? std::dynamic_pointer_cast<aex_host_interface>(component_->get_host()) : nullptr)
{
}

} // namespace vx1
