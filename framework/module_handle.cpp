/*
 * Keeps the module handle in an atomic that is null until set. The release store pairs with the
 * acquire load.
 */
#include "framework/utils.h"

#include <atomic>

namespace vx1 {

namespace {
constinit std::atomic<module_handle> the_module_handle{nullptr};
}

void set_module_handle(module_handle handle) noexcept
{
    the_module_handle.store(handle, std::memory_order_release);
}

module_handle get_module_handle() noexcept
{
    return the_module_handle.load(std::memory_order_acquire);
}

} // namespace vx1
