#include "ps_plugins/ps_selectors.h"

#include "framework/win32/activation_context.h"
#include "framework/win32/module_win32.h"

namespace vx1 {

namespace {

// The filter registers its window classes and makes its windows in the
// activation context of its own manifest, as the SDK's isolation-aware calls
// do; switched on while the module loads, before any class is registered.
// (This file is always part of the module: the prepare selector needs it.)
const bool isolation_aware = (win32::use_module_activation_context(true), true);

} // namespace

// The instance handle is the module's base address, as on Linux.
module_handle own_module_instance() noexcept
{
    (void)isolation_aware;
    return win32::module_of_this_code();
}

} // namespace vx1
