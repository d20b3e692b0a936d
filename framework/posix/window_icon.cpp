/*
 * Turns the module's PNG resources into one flat list of longs. load_window_icon fetches each
 * size's bytes through the utilities, and append_icon_image decodes them with cairo.
 * read_png_bytes feeds the decoder from memory through a png_reader cursor, and unpremultiply
 * turns each decoded pixel into straight alpha. Accepted images are appended in the order of
 * window_icon_sizes, so images of different sizes sit back to back in the one vector.
 */
#include "framework/posix/window_icon.h"

#include "framework/byte_vector.h"
#include "framework/utils.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace vx1::posix {

namespace {

struct png_reader {
    const byte_vector* bytes;
    std::size_t position = 0;
};

// Cairo asks for exactly length bytes per call. A request that runs past the end is refused rather
// than partly filled, so a truncated PNG makes the decode fail. Comparing the remaining count
// (size minus position) avoids adding position and length.
cairo_status_t read_png_bytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<png_reader*>(closure);
    if (reader->bytes->size() - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// Cairo keeps premultiplied alpha; the property wants it straight.
unsigned long unpremultiply(std::uint32_t pixel)
{
    const std::uint32_t a = pixel >> 24;
    if (a == 0)
        return 0;
    if (a == 255)
        return pixel;
    auto channel = [&](int shift) {
        const std::uint32_t c = (pixel >> shift) & 0xff;
        // Rounded division restores the straight value: with a = 128 and a premultiplied c = 64,
        // (64 * 255 + 64) / 128 = 128. min clamps a channel that a malformed pixel puts above its
        // alpha.
        return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) << shift;
    };
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

bool append_icon_image(const byte_vector& png, int size, std::vector<unsigned long>& out)
{
    png_reader reader{&png};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(read_png_bytes, &reader);
    const bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                    cairo_image_surface_get_width(image) == size &&
                    cairo_image_surface_get_height(image) == size;
    if (ok) {
        cairo_surface_flush(image);
        // Only ARGB32 carries alpha. In other formats, such as RGB24 for a PNG without alpha, the
        // top byte is unused, so it is forced to 255.
        const bool has_alpha = cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32;
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        out.push_back(static_cast<unsigned long>(size));
        out.push_back(static_cast<unsigned long>(size));
        for (int y = 0; y < size; ++y) {
            // Rows are stride bytes apart, which may be more than size * 4, so each row is
            // addressed from the stride.
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < size; ++x)
                out.push_back(has_alpha ? unpremultiply(row[x]) : (row[x] | 0xff000000u));
        }
    }
    cairo_surface_destroy(image);
    return ok;
}

} // namespace

std::vector<unsigned long> load_window_icon(const std::string& icon_name)
{
    std::vector<unsigned long> icon;
    if (icon_name.empty())
        return icon;
    byte_vector png;
    for (const int size : window_icon_sizes) {
        const std::string name = icon_name + "_" + std::to_string(size) + ".png";
        // One buffer is reused for every size. An absent or empty resource leaves that size out,
        // and a failed decode or a wrong size only skips it.
        if (get_utils()->load_resource_data(name, png) && !png.empty())
            append_icon_image(png, size, icon);
    }
    return icon;
}

} // namespace vx1::posix
