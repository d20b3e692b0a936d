#pragma once
// PNG files as the tools read and write them: RGBA, 8 or 16 bits per
// channel, channels in native byte order, with what the file says about its
// colours carried along.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace aehost {

// An ancillary chunk that goes from the input to the output as it was: the
// colour tags (iCCP, sRGB, gAMA, cHRM) and the pixel size (pHYs). The effect
// grades values; it does not convert colour spaces, so an image keeps the
// meaning its file gave its values.
struct png_chunk {
    std::string type; // four letters
    std::vector<std::uint8_t> data;
    bool operator==(const png_chunk&) const = default;
};

struct rgba_image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 8; // 8 or 16 bits per channel
    std::vector<std::uint8_t> rgba8;   // depth 8: 4 bytes a pixel
    std::vector<std::uint16_t> rgba16; // depth 16: 4 words a pixel
    // False when the file had neither an alpha channel nor transparency: the
    // alpha samples are then all full and the image is written as RGB.
    bool alpha = true;
    std::vector<png_chunk> chunks; // in the order the file held them
    // Why a colour tag of the file is not carried: the output is always RGB
    // or RGBA, and a tag that would be invalid there (a grey image's grey
    // ICC profile) is left behind rather than written into a broken file.
    // One line each, for the user.
    std::vector<std::string> left_behind;
};

// Optional companions of a read or a write: how far it got (0 to 1), and
// how many threads a write may compress on (0: all).
struct png_io_options {
    std::function<void(double)> progress;
    unsigned threads = 0;
};

// Reads any PNG (palette, grey, with or without alpha) as RGBA of its own
// depth (below 8 bits becomes 8). On failure returns false and says why.
bool read_png(const std::string& path, rgba_image& out, std::string& error, const png_io_options& options = {});
// Writes RGBA, or RGB when the image has no alpha, with its carried chunks;
// whole or not at all (see framework/files/file_replacement.h).
bool write_png(const std::string& path, const rgba_image& img, std::string& error,
               const png_io_options& options = {});

// What the output of an image read from path lacks of its colour tags (see
// rgba_image::left_behind), as lines "tool: path: why" for standard error.
std::string left_behind_lines(const char* tool, const std::string& path, const rgba_image& img);

// The chunk types carried from input to output.
bool is_carried_chunk(const char type[4]);

} // namespace aehost
