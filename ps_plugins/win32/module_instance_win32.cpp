#include "ps_plugins/ps_selectors.h"

#include "framework/win32/module_win32.h"

namespace vx1 {

// The instance handle is the module's base address, as on Linux.
module_handle own_module_instance() noexcept
{
    return win32::module_of_this_code();
}

} // namespace vx1
