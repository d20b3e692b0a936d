/*
 * Computes pixel sizes per format and allocates an image's owned, zero-filled buffer. Every
 * failure returns before any field but format is set.
 */
#include "framework/image.h"

#include <limits>
#include <new>

namespace vx1 {

std::size_t image_pixel_size(image_format format) noexcept
{
    switch (format) {
    case image_format::argb8:
    case image_format::rgba8:
        return 4;
    case image_format::argb16:
    case image_format::argb16_host:
    case image_format::rgba16:
        return 8;
    case image_format::argb_float:
    case image_format::rgba_float:
        return 16;
    default:
        return 0;
    }
}

image::image(std::uint64_t width_, std::uint64_t height_, image_format format_) : format(format_)
{
    const std::uint64_t pixel = image_pixel_size(format_);
    if (pixel == 0)
        return;
    constexpr std::uint64_t limit = std::numeric_limits<std::size_t>::max();
    // Rejects byte counts beyond size_t. For example, with 16-byte pixels, a width above max/16
    // fails the first test. The second test divides by width*pixel, which is nonzero and known to
    // fit.
    if (width_ != 0 && (limit / pixel < width_ || (height_ != 0 && limit / (width_ * pixel) < height_)))
        return;
    const std::uint64_t bytes = width_ * height_ * pixel;
    std::uint8_t* buffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]();
    if (buffer == nullptr)
        return;
    data = buffer;
    width = width_;
    height = height_;
    row_bytes = width_ * pixel;
    owns_data = true;
}

image::~image()
{
    // A buffer that is not owned, or an image of unknown format, is left alone.
    if (owns_data && image_pixel_size(format) != 0)
        delete[] data;
}

} // namespace vx1
