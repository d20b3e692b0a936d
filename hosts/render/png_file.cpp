/*
 * Reads a PNG of any colour type into 8-bit or 16-bit RGBA buffers and writes such buffers back as
 * non-interlaced RGBA PNG through libpng. Both functions open the file, check or set up libpng,
 * and set a setjmp point. Any libpng error reaches on_png_error, which stores the message through
 * the error pointer and jumps back to that point, where the structs are freed and the message is
 * returned as the error. Files close through file_ptr on every return.
 */
#include "hosts/render/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace aehost {
namespace {

// The unique_ptr closes the file on every return, including returns made after a libpng error
// jumps back.
struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

constexpr std::size_t png_signature_size = 8;
// Passed to png_set_user_limits, so png_read_info rejects a wider or taller image through the
// error handler.
constexpr std::uint32_t max_png_edge = 1u << 16;

// libpng requires that an error handler not return, so it always ends in png_longjmp; a null
// message becomes "PNG error".
void on_png_error(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error)
        *error = message ? message : "PNG error";
    png_longjmp(png, 1);
}

// Warnings are dropped and the read or write carries on.
void on_png_warning(png_structp, png_const_charp) {}

} // namespace

bool read_png(const std::string& path, rgba_image& out, std::string& error)
{
    file_ptr f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // The signature is checked by hand so a non-PNG file gets a plain message; png_set_sig_bytes
    // later tells libpng those 8 bytes are already read.
    png_byte signature[png_signature_size];
    if (std::fread(signature, 1, png_signature_size, f.get()) != png_signature_size ||
        png_sig_cmp(signature, 0, png_signature_size) != 0) {
        error = path + " is not a PNG file";
        return false;
    }
    std::string png_message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_message, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory reading " + path;
        return false;
    }
    std::vector<png_bytep> rows;
    rgba_image img;
    // A nonzero return means on_png_error has jumped here, with png_message already filled in.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": " + png_message;
        return false;
    }
    png_init_io(png, f.get());
    png_set_sig_bytes(png, int(png_signature_size));
    png_set_user_limits(png, max_png_edge, max_png_edge);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int bit_depth = png_get_bit_depth(png, info);
    int colour_type = png_get_color_type(png, info);
    // These transforms turn every colour type into four channels; for example, 2-bit grey is
    // expanded to 8 bits, made RGB, and given an opaque alpha.
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Only 16-bit sources stay 16 bits; every smaller depth ends up at 8.
    img.depth = bit_depth == 16 ? 16 : 8;
    // Adds opaque alpha only where no alpha exists, including alpha made from tRNS.
    png_set_add_alpha(png, img.depth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    // PNG keeps 16-bit samples big-endian; swapping lets the uint16 buffer read them as native
    // values on a little-endian machine.
    if (img.depth == 16)
        png_set_swap(png);
    // Lets png_read_image undo Adam7 interlacing across all passes.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Checks that the transforms gave 4 samples per pixel, for example 800 bytes for a 100-pixel
    // row at 16 bits; anything else would overrun the buffer.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4 * (img.depth / 8))
        png_error(png, "unexpected row layout");

    img.width = width;
    img.height = height;
    // The row pointers point into the image's own buffer, so libpng decodes straight into it.
    rows.resize(height);
    if (img.depth == 16) {
        img.rgba16.resize(std::size_t(width) * height * 4);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(img.rgba16.data() + std::size_t(y) * width * 4);
    } else {
        img.rgba8.resize(std::size_t(width) * height * 4);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = img.rgba8.data() + std::size_t(y) * width * 4;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // out is assigned only on success, so a failed read leaves the caller's image as it was.
    out = std::move(img);
    return true;
}

bool write_png(const std::string& path, const rgba_image& img, std::string& error)
{
    file_ptr f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string png_message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &png_message, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory writing " + path;
        return false;
    }
    std::vector<png_bytep> rows(img.height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = path + ": " + png_message;
        return false;
    }
    png_init_io(png, f.get());
    // The header takes img.depth as its bit depth, which must be 8 or 16 to match whichever buffer
    // the rows point into.
    png_set_IHDR(png, info, img.width, img.height, img.depth, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Set after png_write_info so the header is written as it is and only the samples are
    // byte-swapped.
    if (img.depth == 16)
        png_set_swap(png);
    for (std::uint32_t y = 0; y < img.height; ++y)
        rows[y] = img.depth == 16
                      ? reinterpret_cast<png_bytep>(const_cast<std::uint16_t*>(img.rgba16.data()) +
                                                    std::size_t(y) * img.width * 4)
                      : const_cast<png_bytep>(img.rgba8.data() + std::size_t(y) * img.width * 4);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Data still buffered by stdio is flushed here so that a full disk is reported as a failure.
    if (std::fflush(f.get()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace aehost
