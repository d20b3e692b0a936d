#pragma once
// Names under which the filter's settings live in Photoshop's descriptors: a
// four-character key per parameter, the enumeration codes of small integral
// parameters, the state's own key and the registry key, and the hexadecimal
// text of the state.
#include "framework/byte_vector.h"
#include "framework/ids.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx1 {

// The plug-in's unique string: the registry key, also in the PiPL.
inline constexpr const char* ps_registry_key = "2541D6C5-F4C3-4B31-BD2B-F2C596C8D2D5";
inline constexpr std::uint32_t state_text_key = 0x56785374;      // 'VxSt'
inline constexpr std::uint32_t registry_data_key = 0x70736331;   // 'psc1'
inline constexpr std::uint32_t colour_object_class = 0x52474243; // 'RGBC'
inline constexpr std::uint32_t colour_red_key = 0x52642020;      // 'Rd  '
inline constexpr std::uint32_t colour_green_key = 0x47726e20;    // 'Grn '
inline constexpr std::uint32_t colour_blue_key = 0x426c2020;     // 'Bl  '
// Integral parameters with at most this many values are written as enumerations.
inline constexpr std::int32_t max_enumerated_values = 15;

std::string parameter_key_text(id_t id);
std::uint32_t parameter_key(id_t id);

// 'PRV0'..'PRV9', 'PRVA'..'PRVE' for 0..14.
std::uint32_t enumeration_code(std::int32_t index);
// The index of such a code; none for any other code.
std::optional<std::int32_t> enumeration_index(std::uint32_t code);

// Two lower-case digits per byte, high digit first.
std::string to_hex_text(const byte_vector& bytes);
// One byte per pair of characters; a character that is no hexadecimal digit
// counts as 0. None for an empty text or one of odd length.
std::optional<byte_vector> from_hex_chars(std::string_view text);

} // namespace vx1
