/*
 * Opens PNG files for the readers, checks the sizes their headers claim, and decides which
 * ancillary chunks an image carries to its output. open_png_file leaves the stream just past the
 * signature, or closed with error set. keep_carried_chunk is meant to be called once for each
 * ancillary chunk read whose CRC matched, in file order. It drops carried types once the count or
 * byte caps are reached. It turns an iCCP whose profile is not for RGB into a line in left_behind,
 * which left_behind_lines formats for standard error.
 */
#include "hosts/render/png_file_open.h"

#include "framework/files/file_path.h"
#include "framework/files/input_file.h"
#include "hosts/render/png_carried_chunks.h"
#include "hosts/render/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace aehost {

vx1::input_file open_png_file(const std::string& path, std::uint64_t& file_size, std::string& error)
{
    vx1::input_file input(vx1::path_from_utf8(path));
    if (!input.is_open()) {
        error = "cannot open " + path + ": " + input.reason();
        return input;
    }
    file_size = input.size();
    std::uint8_t start[png_signature_size];
    const std::size_t got = input.read(start, png_signature_size);
    // A short read whose bytes so far match the signature counts as truncated: five matching bytes
    // give png_truncated, while zero bytes or any mismatch give "not a PNG file".
    if (got != png_signature_size || std::memcmp(start, png_signature, png_signature_size) != 0) {
        error = got < png_signature_size && std::memcmp(start, png_signature, got) == 0 && got > 0
                    ? path + ": " + png_truncated
                    : path + " is not a PNG file";
        // Closing is how the caller learns of the failure, since it tests is_open().
        input.close();
    }
    return input;
}

std::string png_size_refusal(std::uint64_t width, std::uint64_t height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Each side is checked first, so at most 65536 x 65536 reaches the product below, and that
    // fits in 64 bits.
    if (width == 0 || height == 0 || width > max_png_edge || height > max_png_edge)
        return "the image size " + size + " is out of range (each side 1 to " + std::to_string(max_png_edge) + ")";
    if (width * height > max_png_pixels)
        return "the " + size + " image has more than the " + std::to_string(max_png_pixels) +
               " pixels (16384x16384) these tools read";
    return {};
}

bool is_carried_chunk(const char type[4])
{
    for (const char* carried : {"iCCP", "sRGB", "gAMA", "cHRM", "pHYs"})
        if (std::memcmp(type, carried, 4) == 0)
            return true;
    return false;
}

} // namespace aehost

namespace aehost {

namespace {

// Where an ICC profile names the colour space of the values it describes.
constexpr std::size_t icc_colour_space_at = 16;

// The colour space an iCCP chunk's profile describes ("RGB ", "GRAY", ...),
// or empty when the chunk cannot be read that far: a keyword of 1 to 79
// bytes, its end, method 0 (deflate), then the compressed profile.
std::string icc_colour_space(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t max_keyword = 79;
    // If there is no NUL in the first 80 bytes, keyword becomes 80 and is refused. If a shorter
    // chunk has no NUL, keyword equals size and fails keyword + 2 > size.
    const std::size_t keyword = std::find(data, data + std::min(size, max_keyword + 1), 0) - data;
    if (keyword == 0 || keyword > max_keyword || keyword + 2 > size || data[keyword + 1] != 0)
        return {};
    std::uint8_t head[icc_colour_space_at + 4];
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = const_cast<Bytef*>(data + keyword + 2);
    stream.avail_in = uInt(size - keyword - 2);
    stream.next_out = head;
    stream.avail_out = sizeof head;
    int result = Z_OK;
    // Only the first 20 bytes are inflated. The loop stops once they are out, or on stream end, an
    // error, or Z_BUF_ERROR when the input runs out, so a large profile is never decompressed
    // whole.
    while (result == Z_OK && stream.avail_out > 0)
        result = inflate(&stream, Z_NO_FLUSH);
    // A profile that ends or fails before byte 20 yields empty, which reads as unreadable.
    const bool whole = stream.avail_out == 0;
    inflateEnd(&stream);
    if (!whole)
        return {};
    return std::string(reinterpret_cast<const char*>(head + icc_colour_space_at), 4);
}

// Empty when an RGB output may carry the chunk, else why it may not.
std::string unfit_for_rgb(const char type[4], const std::uint8_t* data, std::size_t size)
{
    if (std::memcmp(type, "iCCP", 4) != 0)
        return {};
    const std::string space = icc_colour_space(data, size);
    if (space == "RGB ")
        return {};
    if (space == "GRAY")
        return "its ICC profile is for grey values and the output is RGB, so the output has no ICC profile";
    if (space.empty())
        return "its ICC profile cannot be read, so the output has no ICC profile";
    return "its ICC profile is not for RGB values, so the output has no ICC profile";
}

} // namespace

std::string left_behind_lines(const char* tool, const std::string& path, const rgba_image& img)
{
    std::string lines;
    for (const std::string& why : img.left_behind)
        lines += std::string(tool) + ": " + path + ": " + why + "\n";
    return lines;
}

void keep_carried_chunk(rgba_image& img, const char type[4], const std::uint8_t* data, std::size_t size)
{
    std::vector<png_chunk>& kept = img.chunks;
    // The cheap caps come first, so a refused chunk costs no summing.
    if (!is_carried_chunk(type) || size > max_carried_chunk || kept.size() >= max_carried_chunks)
        return;
    // The total includes the new chunk, so kept data never exceeds max_carried_bytes.
    std::size_t total = size;
    for (const png_chunk& chunk : kept)
        total += chunk.data.size();
    if (total > max_carried_bytes)
        return;
    // Only iCCP can be unfit. A refused one is reported through left_behind rather than silently
    // dropped.
    if (std::string unfit = unfit_for_rgb(type, data, size); !unfit.empty()) {
        img.left_behind.push_back(std::move(unfit));
        return;
    }
    kept.push_back({std::string(type, 4), std::vector<std::uint8_t>(data, data + size)});
}

} // namespace aehost
