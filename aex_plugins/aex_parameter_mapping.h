#pragma once
// Component parameters as host parameter definitions, and values copied
// between the two: host to component by name id, component to host by index.
#include "framework/component.h"
#include "framework/parameter.h"
#include "platform/ae/pf_in_data.h"

#include <string>

namespace vx1 {

inline constexpr const char* state_hash_parameter_name = "ComponentStateHash";
inline constexpr A_long state_hash_max = 0x7FFF;

// The definition of component parameter index (all other bytes zero). The
// popup choice text is written into choices, which must outlive the definition.
PF_ParamDef make_param_definition(PF_InData* in_data, iparameter_v1& parameter, int index,
                                  std::string& choices);

// Sum of the state bytes, AND 0x7FFF: Premiere Pro's hidden state hash.
A_long state_hash(const byte_vector& state);

// Copies one host value into the component parameter the definition names.
void copy_definition_to_component(icomponent_v1& component, const PF_ParamDef& definition);
PF_Err sync_param_to_component(PF_InData* in_data, PF_ParamDef* definition);
PF_Err sync_params_to_host(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

} // namespace vx1
