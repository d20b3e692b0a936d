#pragma once
// The two resources through which Photoshop learns about the filter, in their
// little-endian Windows layouts (every four-character code stored
// byte-reversed): the PiPL (what the filter is and where it runs) and the
// AETE (its scripting terminology).
#include "framework/byte_vector.h"

#include <cstdint>

namespace vx1 {

inline constexpr std::uint16_t ps_pipl_resource_id = 16000;
inline constexpr const char* ps_pipl_resource_name = "PiPL_16000";
inline constexpr std::uint16_t ps_aete_resource_id = 16000;
inline constexpr const char* ps_aete_resource_name = "AETE_16000";
inline constexpr std::uint32_t ps_pipl_property_count = 12;
inline constexpr std::uint32_t ps_scripting_code = 0x76787073; // 'vxps'
inline constexpr const char* ps_enable_expression =
    "in (PSHOP_ImageMode, RGBMode, RGB48Mode) ||PSHOP_ImageDepth == 16";

byte_vector make_ps_pipl();
byte_vector make_ps_aete();

} // namespace vx1
