#pragma once
// The PiPL resource through which the hosts find the effect, in the
// little-endian Windows layout: every four-character code is stored
// byte-reversed.
#include "framework/byte_vector.h"

#include <cstdint>

namespace vx1 {

inline constexpr std::uint16_t pipl_resource_id = 16000;
inline constexpr const char* pipl_resource_name = "PiPL_16000";
inline constexpr std::uint32_t pipl_property_count = 12;
inline constexpr std::uint32_t pipl_version_value = 0x00098000;
inline constexpr std::uint32_t pipl_global_flags = 0x06008430;
inline constexpr std::uint32_t pipl_global_flags2 = 0x18008041;

byte_vector make_pipl();

} // namespace vx1
