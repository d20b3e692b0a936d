/*
 * Reads a named environment variable and falls back to a build-time default, treating an empty
 * value as unset. vendor_site_base_url applies this to the vendor site, and a build can replace
 * its default by defining the macro.
 */
#include "framework/settings.h"

#include <cstdlib>

#ifndef HUEDIAL_VENDOR_SITE_URL_DEFAULT
#define HUEDIAL_VENDOR_SITE_URL_DEFAULT "https://www.vexmora.com"
#endif

namespace vx1 {

std::string setting_value(const char* env_name, std::string_view build_default)
{
    if (env_name != nullptr) {
        const char* value = std::getenv(env_name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return std::string(build_default);
}

std::string vendor_site_base_url()
{
    return setting_value("HUEDIAL_VENDOR_SITE_URL", HUEDIAL_VENDOR_SITE_URL_DEFAULT);
}

} // namespace vx1
