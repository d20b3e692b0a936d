#pragma once
// The Photoshop module registers its window class and creates and removes its
// windows inside the activation context of its own manifest, as the Windows
// SDK's isolation-aware forms of those calls do; the After Effects module
// calls them directly.
#include <windows.h>

namespace vx1::win32 {

// Switched on by the Photoshop adapter while its module loads, before any
// window class is registered (ps_plugins/win32); off otherwise.
void use_module_activation_context(bool use) noexcept;

// While alive (and while switched on), the activation context made from the
// plug-in module's isolation-aware manifest (resource 2 of type
// RT_MANIFEST) is active on this thread. A module without such a manifest
// runs the calls without one, as the SDK's forms do.
class module_activation_scope {
public:
    module_activation_scope() noexcept;
    ~module_activation_scope();
    module_activation_scope(const module_activation_scope&) = delete;
    module_activation_scope& operator=(const module_activation_scope&) = delete;

    bool active() const noexcept { return cookie_ != 0; }

private:
    ULONG_PTR cookie_ = 0;
};

} // namespace vx1::win32
