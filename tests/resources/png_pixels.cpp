/*
 * Decodes PNG bytes into tightly packed 8-bit RGBA rows for pixel checks, and cuts rectangles out
 * of a decoded image as flat byte vectors that compare with ==. Both use libpng's simplified read
 * API.
 */
#include "png_pixels.h"

#include <png.h>

#include <cstring>

namespace huedial_test {

// Appends w*4 bytes from each row y..y+h-1, starting at column x. The rectangle must lie inside
// the image, because rows are read through at() with no range check.
std::vector<std::uint8_t> rgba_image::region(int x, int y, int w, int h) const
{
    std::vector<std::uint8_t> out;
    for (int row = y; row < y + h; ++row)
        out.insert(out.end(), at(x, row), at(x, row) + static_cast<std::size_t>(w) * 4);
    return out;
}

rgba_image decode_png(const std::vector<std::uint8_t>& bytes)
{
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    // The format is set after the header read, so finish_read converts any source format to 8-bit
    // RGBA.
    image.format = PNG_FORMAT_RGBA;
    rgba_image out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE gives the buffer size for the current width, height and format:
    // width*height*4 here.
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed at the minimal width, matching at()'s indexing. A failed
    // decode returns an empty image, the same as non-PNG bytes.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

} // namespace huedial_test
