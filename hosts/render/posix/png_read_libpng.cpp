// The tools' PNG reader on Linux, through libpng.
#include "hosts/render/png_carried_chunks.h"
#include "hosts/render/png_file.h"
#include "hosts/render/png_file_open.h"
#include "hosts/render/png_interlace.h"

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

// libpng treats the chunks to carry as unknown ones, so it keeps their bytes
// as they are instead of reading them into its own structures.
constexpr png_byte carried_chunk_names[] = "iCCP\0sRGB\0gAMA\0cHRM\0pHYs";
constexpr int carried_chunk_count = 5;

void on_png_error(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error)
        *error = message ? message : "PNG error";
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// A short read is the file's end: say so instead of libpng's "Read Error".
void read_from_file(png_structp png, png_bytep data, png_size_t size)
{
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, size, file) != size)
        png_error(png, std::ferror(file) ? "the file could not be read" : png_truncated);
}

void keep_carried_chunks(png_structp png, png_infop info, rgba_image& img)
{
    png_unknown_chunkp unknown = nullptr;
    const int count = png_get_unknown_chunks(png, info, &unknown);
    for (int i = 0; i < count; ++i)
        keep_carried_chunk(img, reinterpret_cast<const char*>(unknown[i].name), unknown[i].data, unknown[i].size);
}

} // namespace

bool read_png(const std::string& path, rgba_image& out, std::string& error, const png_io_options& options)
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
    auto passes = std::make_unique<std::array<std::vector<std::uint8_t>, 7>>();
    auto passes16 = std::make_unique<std::array<std::vector<std::uint16_t>, 7>>();
    auto scratch = std::make_unique<std::vector<std::uint8_t>>();
    std::string refusal;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": " + png_message;
        return false;
    }
    png_set_read_fn(png, f.stdio(), read_from_file);
    png_set_sig_bytes(png, int(png_signature_size));
    // The size is checked here, with the tools' own caps and words.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // libpng takes the memory a chunk claims before it reads the chunk: only
    // the chunks that make the image and the carried ones are read at all,
    // the others (text, and any chunk it does not know) are passed over in
    // small steps, so a length the file does not hold ends as its end.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, carried_chunk_names, carried_chunk_count);
    // A carried chunk is kept only when it fits the file, and the cap.
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::min<std::uint64_t>(max_carried_chunk, file_size)));
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    const int colour_type = png_get_color_type(png, info);
    const int channels = png_get_channels(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    refusal = png_size_refusal(width, height);
    if (!refusal.empty())
        png_error(png, refusal.c_str());
    // The pixels a file claims must fit in the compressed data it holds.
    std::uint64_t least_data = std::uint64_t(width) * height * std::uint64_t(channels) * std::uint64_t(bit_depth) / 8;
    if (least_data / max_deflate_ratio > file_size) {
        refusal = "the file is too short for its " + std::to_string(width) + "x" + std::to_string(height) +
                  " image (truncated or damaged)";
        png_error(png, refusal.c_str());
    }
    keep_carried_chunks(png, info, *img);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    img->alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    img->depth = bit_depth == 16 ? 16 : 8;
    png_set_add_alpha(png, img->depth == 16 ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    if (img->depth == 16)
        png_set_swap(png);
    // Without libpng's interlace handling, each pass comes as rows of its own
    // width (see png_interlace.h).
    png_read_update_info(png, info);
    const std::size_t pixel_bytes = std::size_t(img->depth / 8) * 4;
    if (png_get_rowbytes(png, info) != std::size_t(width) * pixel_bytes)
        png_error(png, "unexpected row layout");
    img->width = width;
    img->height = height;

    // Memory grows with the rows actually decoded.
    const std::uint64_t total_values = std::uint64_t(width) * height * 4;
    if (total_values * 2 > std::numeric_limits<std::size_t>::max() / 2)
        png_error(png, "image too large for memory");
    std::uint64_t rows_in_all = 0;
    for (int p = 0; p < (interlaced ? 7 : 1); ++p)
        rows_in_all += interlaced && pass_columns(width, adam7[std::size_t(p)]) ? pass_rows(height, adam7[std::size_t(p)])
                                                                               : interlaced ? 0 : height;
    std::uint64_t rows_done = 0;
    bool out_of_memory = false;
    try {
        if (interlaced)
            scratch->resize(std::size_t(width) * pixel_bytes);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    for (int p = 0; p < (interlaced ? 7 : 1) && !out_of_memory; ++p) {
        const std::uint32_t columns = interlaced ? pass_columns(width, adam7[std::size_t(p)]) : width;
        const std::uint32_t rows = interlaced ? pass_rows(height, adam7[std::size_t(p)]) : height;
        if (columns == 0 || rows == 0)
            continue;
        const std::size_t values = std::size_t(columns) * 4;
        const std::uint64_t limit = std::uint64_t(values) * rows;
        for (std::uint32_t y = 0; y < rows && !out_of_memory; ++y) {
            png_bytep row = nullptr;
            try {
                if (img->depth == 16)
                    row = reinterpret_cast<png_bytep>(
                        grow_by(interlaced ? (*passes16)[std::size_t(p)] : img->rgba16, values, limit));
                else
                    row = grow_by(interlaced ? (*passes)[std::size_t(p)] : img->rgba8, values, limit);
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
                break;
            }
            // libpng may fill a row buffer to the image's whole width even for
            // a narrower pass: pass rows go through one of full width.
            if (interlaced) {
                png_read_row(png, scratch->data(), nullptr);
                std::memcpy(row, scratch->data(), values * (img->depth / 8));
            } else {
                png_read_row(png, row, nullptr);
            }
            if (options.progress && (++rows_done & 63) == 0)
                options.progress(double(rows_done) / double(rows_in_all));
        }
    }
    if (!out_of_memory && interlaced) {
        try {
            if (img->depth == 16)
                place_passes(*passes16, width, height, img->rgba16);
            else
                place_passes(*passes, width, height, img->rgba8);
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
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
    if (options.progress)
        options.progress(1.0);
    out = std::move(*img);
    return true;
}

} // namespace aehost
