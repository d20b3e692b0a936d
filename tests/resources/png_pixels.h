#pragma once
// PNG bytes decoded into straight-alpha RGBA for pixel checks.
#include <cstdint>
#include <string>
#include <vector>

namespace huedial_test {

struct rgba_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // RGBA rows, top to bottom

    const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // The pixels of a rectangle, row by row, for comparisons.
    std::vector<std::uint8_t> region(int x, int y, int w, int h) const;
};

// Empty image (width 0) when the bytes are not a PNG.
rgba_image decode_png(const std::vector<std::uint8_t>& bytes);

} // namespace huedial_test
