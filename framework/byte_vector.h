#pragma once
// The bytes of a saved state, a text or a resource, without terminator.
#include <cstdint>
#include <vector>

namespace vx1 {

using byte_vector = std::vector<std::uint8_t>;

} // namespace vx1
