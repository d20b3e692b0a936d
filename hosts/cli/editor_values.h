#pragma once
// What a tool prints after the user graded by hand in the editor, the same
// for every tool: the options that render the same again, and, when the
// editor's theme is not the built-in one (options cannot name a theme), the
// theme and how to keep it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

struct state_theme {
    std::uint32_t uid = 0;
    std::string name;
};

// The theme recorded in the effect's saved state (its parameter block, then
// the has-theme byte and the theme block); none when the block holds none
// or is too short.
std::optional<state_theme> theme_in_state(const std::uint8_t* data, std::size_t size);

struct editor_values {
    double angle = 0, strength = 0, hue = 100, chroma = 100, luminance = 100;
    bool bypass = false;
    std::optional<state_theme> theme;
};

// The lines, each ending in a line break.
std::string editor_values_text(const editor_values& values, const std::string& input);

} // namespace cli
