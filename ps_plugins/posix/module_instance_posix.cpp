#include "ps_plugins/ps_selectors.h"

#include <dlfcn.h>

namespace vx1 {

// The base address at which the loader mapped this module.
module_handle own_module_instance() noexcept
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&own_module_instance), &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

} // namespace vx1
