// The tools' PNG reader on Linux, through libpng.
#include "hosts/render/png_file.h"
#include "hosts/render/png_file_open.h"


#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace aehost {
namespace {


void on_png_error(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error)
        *error = message ? message : "PNG error";
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

png_bytep pixel_bytes(rgba_image& img)
{
    return img.depth == 16 ? reinterpret_cast<png_bytep>(img.rgba16.data()) : img.rgba8.data();
}

// Sizes the image's pixel vector to bytes.
void grow(rgba_image& img, std::size_t bytes)
{
    if (img.depth == 16)
        img.rgba16.resize(bytes / 2);
    else
        img.rgba8.resize(bytes);
}

// Appends one decoded row. Capacity doubles as rows arrive but never passes
// the size the header claims.
template <typename channel_t>
void append_row(std::vector<channel_t>& pixels, const std::vector<std::uint8_t>& row, std::uint64_t total_bytes)
{
    const std::size_t n = row.size() / sizeof(channel_t);
    if (pixels.capacity() - pixels.size() < n) {
        std::uint64_t wanted = std::max<std::uint64_t>(2 * pixels.size(), std::uint64_t(n) * 64);
        pixels.reserve(std::size_t(std::min<std::uint64_t>(total_bytes / sizeof(channel_t), wanted)));
    }
    std::size_t at = pixels.size();
    pixels.resize(at + n);
    std::memcpy(pixels.data() + at, row.data(), row.size());
}

void append_row(rgba_image& img, const std::vector<std::uint8_t>& row, std::uint64_t total_bytes)
{
    if (img.depth == 16)
        append_row(img.rgba16, row, total_bytes);
    else
        append_row(img.rgba8, row, total_bytes);
}

} // namespace

bool read_png(const std::string& path, rgba_image& out, std::string& error)
{
    std::uint64_t file_size = 0;
    vx1::input_file f = open_png_file(path, file_size, error);
    if (!f.is_open())
        return false;
    std::string png_message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_message, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory reading " + path;
        return false;
    }
    // Pixels are kept outside this frame: libpng's errors jump back here, and
    // nothing that jump skips may own memory.
    auto img = std::make_unique<rgba_image>();
    std::vector<std::uint8_t> row;
    std::string too_short;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": " + png_message;
        return false;
    }
    png_init_io(png, f.stdio());
    png_set_sig_bytes(png, int(png_signature_size));
    png_set_user_limits(png, max_png_edge, max_png_edge);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int bit_depth = png_get_bit_depth(png, info);
    int colour_type = png_get_color_type(png, info);
    int channels = png_get_channels(png, info);
    bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // The pixels a file claims must fit in the compressed data it holds.
    std::uint64_t least_data = std::uint64_t(width) * height * std::uint64_t(channels) * std::uint64_t(bit_depth) / 8;
    if (least_data / max_deflate_ratio > file_size) {
        too_short = "the file is too short for its " + std::to_string(width) + "x" + std::to_string(height) +
                    " image (truncated or damaged)";
        png_error(png, too_short.c_str());
    }
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    img->depth = bit_depth == 16 ? 16 : 8;
    png_set_add_alpha(png, img->depth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    if (img->depth == 16)
        png_set_swap(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t row_bytes = std::size_t(width) * 4 * std::size_t(img->depth / 8);
    if (png_get_rowbytes(png, info) != row_bytes)
        png_error(png, "unexpected row layout");
    img->width = width;
    img->height = height;

    // Memory grows with the rows actually decoded, so a header that claims a
    // huge image costs nothing until its data arrives. Interlaced passes
    // revisit every row; they need the whole image from the first pass.
    const std::uint64_t total_bytes = std::uint64_t(row_bytes) * height;
    if (total_bytes > std::numeric_limits<std::size_t>::max())
        png_error(png, "image too large for memory");
    bool out_of_memory = false;
    try {
        if (interlaced)
            grow(*img, std::size_t(total_bytes));
        else
            row.resize(row_bytes);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    for (int pass = 0; pass < passes && !out_of_memory; ++pass) {
        for (png_uint_32 y = 0; y < height && !out_of_memory; ++y) {
            if (interlaced) {
                png_read_row(png, pixel_bytes(*img) + std::size_t(y) * row_bytes, nullptr);
                continue;
            }
            png_read_row(png, row.data(), nullptr);
            try {
                append_row(*img, row, total_bytes);
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
            }
        }
    }
    if (out_of_memory) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": the " + std::to_string(width) + "x" + std::to_string(height) +
                " image is too large for memory";
        return false;
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(*img);
    return true;
}

} // namespace aehost
