#pragma once
// A pixel buffer carried between the host adapters, the effect and the editor.
// Always owned by shared pointers; host events hold weak references to images.
#include <cstddef>
#include <cstdint>

namespace vx1 {

enum class image_format : std::int32_t {
    none = -1,
    argb8 = 0,
    argb16 = 1,
    argb16_host = 2, // 16-bit ARGB as the After Effects host delivers it, full scale 32767
    argb_float = 3,  // tColorARGB; preview images use this format
    rgba8 = 4,
    rgba16 = 5,
    rgba_float = 6,
};

// Bytes of one pixel of the format; 0 for none or an unknown code.
std::size_t image_pixel_size(image_format format) noexcept;

class image {
public:
    image() = default;
    // Owns a zero-filled, top-down buffer of width × height pixels. A format
    // without a pixel size, a size that overflows or memory that cannot be had
    // gives an image without pixels ({null, 0, 0, 0, format, false, false}).
    image(std::uint64_t width, std::uint64_t height, image_format format);
    ~image();

    image(const image&) = delete;
    image& operator=(const image&) = delete;

    std::uint8_t* data = nullptr;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t row_bytes = 0;
    image_format format = image_format::none;
    bool bottom_up = false; // logical row r is memory row height - 1 - r
    bool owns_data = false; // data is freed as an array when the format is 0..6

    // The first byte of logical row y (0 is the top row), wherever it lies in memory.
    std::uint8_t* row(std::uint64_t y) const { return data + (bottom_up ? height - 1 - y : y) * row_bytes; }
};

} // namespace vx1
