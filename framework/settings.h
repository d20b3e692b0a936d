#pragma once
// Settings baked in at build time, each overridable at run time by an
// environment variable. There is no configuration file.
#include <string>
#include <string_view>

namespace vx1 {

// The environment variable env_name when it is set and not empty, else build_default.
std::string setting_value(const char* env_name, std::string_view build_default);

// Base URL of the vendor web site, without a trailing slash
// (HUEDIAL_VENDOR_SITE_URL, build-time default from the CMake cache variable of that name).
std::string vendor_site_base_url();

} // namespace vx1
