/*
 * Picks the module whose resources are read: the handle get_module_handle reports, or else the
 * module that holds this code.
 */
#include "framework/win32/module_win32.h"

#include "framework/utils.h"

namespace vx1::win32 {

HMODULE module_of_this_code() noexcept
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&module_of_this_code), &module);
    // Null when the lookup fails; the reference count is left unchanged, so there is nothing to
    // free.
    return module;
}

HMODULE plugin_module() noexcept
{
    if (const module_handle recorded = get_module_handle())
        return static_cast<HMODULE>(recorded);
    return module_of_this_code();
}

} // namespace vx1::win32
