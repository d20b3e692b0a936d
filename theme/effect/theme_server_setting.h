#pragma once
#include <string>

namespace vx1 {

// Base URL of the theme server without a trailing slash: the environment
// variable HUEDIAL_THEME_SERVER_URL when set, else the build's default.
std::string theme_server_base_url_setting();

} // namespace vx1
