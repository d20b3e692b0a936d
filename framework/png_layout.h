#pragma once
// The layout of PNG bytes held in memory, read without decoding them: the
// signature, the header's size and every chunk's length up to the end chunk.
// A decoder trusts a chunk's length and takes that much memory before it
// reads the chunk; bytes whose chunks all lie within them can make it take no
// more than they hold.
#include <cstddef>
#include <cstdint>

namespace vx1 {

enum class png_layout_fault {
    none,
    not_png,       // no PNG signature, or no IHDR chunk right after it
    chunk_too_long // a chunk runs past the end of the bytes, or no IEND ends them
};

struct png_layout {
    png_layout_fault fault = png_layout_fault::not_png;
    std::uint32_t width = 0;  // from IHDR
    std::uint32_t height = 0; // from IHDR
};

png_layout read_png_layout(const std::uint8_t* bytes, std::size_t size);

} // namespace vx1
