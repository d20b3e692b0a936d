/*
 * Reads the theme out of the effect's saved state and words what a tool prints after the user
 * graded in the editor. theme_in_state skips a counted run of fixed-size parameter records behind
 * a four-byte tag, then checks a has-theme byte and reads the theme's uid and zero-terminated
 * name. editor_values_text writes each control as an option in the shortest text that gives back
 * the same single-precision value. It adds a line naming the theme and how to keep it only when
 * that theme is not the built-in one.
 */
#include "hosts/cli/editor_values.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace cli {
namespace {

constexpr std::size_t parameter_record_size = 48;
constexpr std::size_t parameter_block_head = 8; // magic "s1vc", count
constexpr std::size_t theme_uid_at = 8;
constexpr std::size_t theme_name_at = 12;
constexpr std::size_t theme_name_length = 101;
constexpr std::uint32_t builtin_theme_uid = 1;

std::uint32_t read_u32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// The shortest text that reads back as the same parameter value (the effect
// keeps single-precision values).
std::string exact_text(double value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

} // namespace

std::optional<state_theme> theme_in_state(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < parameter_block_head || std::memcmp(data, "s1vc", 4) != 0)
        return std::nullopt;
    const std::uint64_t count = read_u32(data + 4);
    // With count 5, the has-theme byte is at 8 + 5 * 48 = 248 and the theme block starts at 249.
    // The 64-bit sum cannot wrap for any 32-bit count, so the size check below holds.
    const std::uint64_t has_theme_at = parameter_block_head + count * parameter_record_size;
    const std::uint64_t block = has_theme_at + 1;
    if (block + theme_name_at + theme_name_length > size || data[has_theme_at] != 1)
        return std::nullopt;
    state_theme theme;
    theme.uid = read_u32(data + block + theme_uid_at);
    const char* name = reinterpret_cast<const char*>(data + block + theme_name_at);
    // The name ends at its first zero byte, and at most 100 of its 101 bytes are read.
    theme.name.assign(name, strnlen(name, theme_name_length - 1));
    return theme;
}

std::string editor_values_text(const editor_values& v, const std::string& input)
{
    std::string text = "values set in the editor: --angle " + exact_text(v.angle) + " --strength " +
                       exact_text(v.strength) + " --hue " + exact_text(v.hue) + " --chroma " + exact_text(v.chroma) +
                       " --luminance " + exact_text(v.luminance) + (v.bypass ? " --bypass" : "") + "\n";
    if (v.theme && v.theme->uid != builtin_theme_uid) {
        char uid[16];
        std::snprintf(uid, sizeof uid, "%08x", unsigned(v.theme->uid));
        text += "theme set in the editor: \"" + v.theme->name + "\" (uid " + uid +
                "); the options above render with the built-in theme; to keep this theme, save a project: "
                "huedial-aehost save look.hdap --gui " +
                input + "\n";
    }
    return text;
}

} // namespace cli
