#pragma once
// Making effect components and packing their version for the host.
#include "framework/component.h"

#include <cstdint>
#include <memory>

namespace vx1 {

// A new effect component under a shared pointer; empty when none can be made.
std::shared_ptr<icomponent_v1> make_effect_component();

// The host's version packing with development stage 0: 1.3.0.0 gives 0x00098000.
std::uint32_t pack_version(const tVersion& v);

} // namespace vx1
