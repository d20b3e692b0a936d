#include "theme/effect/theme_server_setting.h"

#include "framework/settings.h"

#ifndef HUEDIAL_THEME_SERVER_URL_DEFAULT
#error "the build sets HUEDIAL_THEME_SERVER_URL_DEFAULT from the CMake cache variable HUEDIAL_THEME_SERVER_URL"
#endif

namespace vx1 {

std::string theme_server_base_url_setting()
{
    std::string url = setting_value("HUEDIAL_THEME_SERVER_URL", HUEDIAL_THEME_SERVER_URL_DEFAULT);
    // The store appends "/manifest.json" and the theme paths itself.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace vx1
