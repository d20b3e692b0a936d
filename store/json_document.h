#pragma once
// Parsing of outside JSON text (theme.json, the theme manifest) with
// RapidJSON's default rules, safe for any byte sequence.
#include <cstddef>

#include <rapidjson/document.h>

namespace vx1 {

// Documents nested deeper than this are parsed without recursion, so that no
// input can exhaust the calling thread's stack. Real documents nest a few
// levels.
inline constexpr std::size_t json_recursion_limit = 512;

// Parses `length` bytes (no terminator needed) into `document` with the
// default rules; the document's HasParseError / GetParseError tell the result.
// Within the limit above the default recursive parser runs, so error codes
// are RapidJSON's usual ones; beyond it the iterative parser reports its own.
void parse_json_document(rapidjson::Document& document, const char* text, std::size_t length);

} // namespace vx1
