#pragma once
// Unloading a plug-in module. Under AddressSanitizer a module stays loaded
// until the process ends: unloading it also unloads the libraries it alone
// brought in, and what those keep for the life of the process (pixman's
// implementation tables, made on cairo's first use) would then show as
// leaks from an unknown module when LeakSanitizer looks at exit. Loaded, the
// memory stays reachable from its real owner, and every report names it.
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define HUEDIAL_KEEP_MODULES_LOADED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HUEDIAL_KEEP_MODULES_LOADED 1
#endif
#endif

namespace hosts {

inline void unload_module(void* module) noexcept
{
#if defined(HUEDIAL_KEEP_MODULES_LOADED)
    (void)module;
#else
    if (module)
        dlclose(module);
#endif
}

} // namespace hosts
