#pragma once
// PNG files as the render command reads and writes them: RGBA, 8 or 16 bits
// per channel, channels in native byte order.
#include <cstdint>
#include <string>
#include <vector>

namespace aehost {

struct rgba_image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 8; // 8 or 16 bits per channel
    std::vector<std::uint8_t> rgba8;   // depth 8: 4 bytes a pixel
    std::vector<std::uint16_t> rgba16; // depth 16: 4 words a pixel
};

// Reads any PNG (palette, grey, with or without alpha) as RGBA of its own
// depth (below 8 bits becomes 8). On failure returns false and says why.
bool read_png(const std::string& path, rgba_image& out, std::string& error);
bool write_png(const std::string& path, const rgba_image& img, std::string& error);

} // namespace aehost
