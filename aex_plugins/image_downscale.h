#pragma once
// Reduces a host frame to a float ARGB image whose longer edge is at most a
// limit, averaging the source pixels each target pixel covers.
#include "framework/image.h"

#include <cstdint>

namespace vx1 {

void downscale_from(image& target, const image& source, std::uint64_t limit);

} // namespace vx1
