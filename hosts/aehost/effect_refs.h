#pragma once
// What the simulated host's AEGP effect references point to: the applied
// effect they were made for.
#include "hosts/aehost/ae_host.h"

namespace aehost {

struct effect_ref_record {
    effect_instance* inst;
};

inline effect_instance* instance_of_effect(AEGP_EffectRefH effect)
{
    return effect ? reinterpret_cast<effect_ref_record*>(effect)->inst : nullptr;
}

} // namespace aehost
