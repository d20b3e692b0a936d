#pragma once
// Theme containers (.hdx files, the built-in theme resource, downloads):
// magic "1vkq", format version, theme version (format 2 on), uid, background
// PNG, name, then 393,224-byte table records; format 3 puts the
// post-processing record first. The writer always writes format 3.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "theme/tintset.h"

namespace vx1 {

struct theme_file_entry_v1;

class tintset_file_serializer_v1 {
public:
    static constexpr std::uint32_t magic = 0x716b7631u; // "1vkq" in file order
    static constexpr std::uint32_t format_version = 3;
    // The largest container read from a file or taken from the theme server:
    // far above a theme of many anchors with a large wheel image (a usual
    // theme is about 3 MB), and a bound on what one file can cost.
    static constexpr std::uint64_t file_size_limit = std::uint64_t{64} << 20;

    tintset_file_serializer_v1& operator=(const tintset_file_serializer_v1&) { return *this; }

    // The path is UTF-8 (wide on Windows). False when it names no regular
    // file, a file above file_size_limit or no container.
    static bool read_theme_from_file(tintset_v1& theme, const std::string& path);
    // Whole or not at all: an existing file keeps its bytes unless the new
    // ones were all written. False when anything failed.
    static bool write_theme_to_file(const tintset_v1& theme, const std::string& path);
    // Reads a container that starts at `offset`; false for an offset beyond
    // the end.
    static bool read_theme_from_vector(tintset_v1& theme, const std::vector<std::uint8_t>& data,
                                       std::uint64_t offset);
    // Every length is checked against the data before the theme is touched;
    // a refused container leaves the theme as it was.
    static bool read_theme_from_stream(tintset_v1& theme, std::istream& in);
    static bool write_theme_to_stream(const tintset_v1& theme, std::ostream& out);

    // prefix + eight lower-case hex digits + suffix; null texts are left out.
    static std::string unsignedIntToHexWithPrefixAndSuffix(std::uint32_t value, const char* prefix,
                                                           const char* suffix);
    // Leading hex digits of the text (white space and "0x" skipped); 0 when
    // there are none. A number above 32 bits gives 0xffffffff.
    static std::uint32_t hexToUnsignedInt(const std::string& text);

    // The bytes write_theme_to_stream makes of the theme; 0 when the theme
    // cannot be written as a container at all (a name or a table count
    // beyond its field).
    static std::uint64_t container_size(const tintset_v1& theme);
    // The uid and theme version a container file names, from its first
    // bytes only; false when the file holds no container head.
    static bool read_identity_from_path(const std::filesystem::path& path, std::uint32_t& uid,
                                        std::uint32_t& version);

    // The two file operations on file-system paths.
    static bool read_theme_from_path(tintset_v1& theme, const std::filesystem::path& path);
    static bool write_theme_to_path(const tintset_v1& theme, const std::filesystem::path& path);

private:
    static std::unique_ptr<theme_file_entry_v1> serialize(const tintset_v1& theme);
    static bool deserialize(tintset_v1& theme, const theme_file_entry_v1& entry);
};

} // namespace vx1
