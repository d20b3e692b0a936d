#pragma once
#include "framework/utils.h"

#include <cstddef>

namespace platform_test {

struct load_time_observation {
    vx1::iutils* utils = nullptr;
    bool resource_found = false;
    std::size_t resource_size = 0;
};

// Filled by a static initialiser of this program.
extern const load_time_observation seen_at_load;

} // namespace platform_test
