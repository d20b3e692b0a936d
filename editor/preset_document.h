#pragma once
// A preset file as the readers see it: its JSON document, with the state
// block taken out while the text is parsed. The effect's state is millions of
// decimal numbers; held as JSON values they would take most of a second and
// some hundred megabytes to build, so the parser writes them straight into
// bytes, and skips the LUT values that no reader looks at.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <rapidjson/document.h>

#include "framework/byte_vector.h"

namespace vx1 {

struct preset_document {
    // Everything but the two big arrays, which stand in it as empty arrays
    // ("plugin_state" and "lut_points" of the top-level object).
    rapidjson::Document json;
    // The first top-level "plugin_state" array: how many elements it had,
    // and its bytes when every element was an integer from 0 to 255.
    bool has_state_array = false;
    bool state_bytes_valid = false;
    std::size_t state_elements = 0;
    byte_vector state;
};

// Parses text (no terminator needed) with RapidJSON's default rules; false,
// with a document without members, when it is not a JSON object.
bool parse_preset_document(const char* text, std::size_t length, preset_document& document);
// The same from a file, read as it is parsed; a file that is no regular file,
// holds more than limit bytes or cannot be read to its end gives false.
bool read_preset_file(const std::filesystem::path& path, std::uint64_t limit, preset_document& document);

} // namespace vx1
