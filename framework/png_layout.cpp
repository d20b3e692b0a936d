/*
 * Checks the PNG signature and IHDR, takes width and height, then walks chunk lengths until IEND.
 */
#include "framework/png_layout.h"

#include <cstring>

namespace vx1 {
namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Length, type and CRC around a chunk's data.
constexpr std::size_t chunk_frame = 12;
constexpr std::uint32_t ihdr_length = 13;

std::uint32_t get_u32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

} // namespace

png_layout read_png_layout(const std::uint8_t* bytes, std::size_t size)
{
    png_layout layout;
    // 8 signature bytes, a 12-byte frame and 13 IHDR data bytes make 33, with width at offset 16
    // and height at 20.
    const std::size_t header_end = sizeof signature + chunk_frame + ihdr_length;
    if (!bytes || size < header_end || std::memcmp(bytes, signature, sizeof signature) != 0 ||
        get_u32(bytes + 8) != ihdr_length || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return layout;
    layout.width = get_u32(bytes + 16);
    layout.height = get_u32(bytes + 20);
    // Stays set unless IEND is reached; running out of bytes first is the same fault.
    layout.fault = png_layout_fault::chunk_too_long;
    for (std::size_t at = sizeof signature; size - at >= chunk_frame;) {
        const std::uint64_t length = get_u32(bytes + at);
        // Compared as a subtraction so a huge length cannot overflow; frame and data must fit in
        // the bytes left.
        if (length > size - at - chunk_frame)
            return layout;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) {
            layout.fault = png_layout_fault::none;
            return layout;
        }
        at += chunk_frame + std::size_t(length);
    }
    return layout;
}

} // namespace vx1
