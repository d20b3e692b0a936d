#pragma once
// The one theme store of the process.
#include <memory>

#include "store/huedial_vault.h"

namespace vx1 {

// Made on the first call (thread-safe), released when the module unloads;
// every call returns the same store.
std::shared_ptr<huedial_vault> get_vault();

} // namespace vx1
