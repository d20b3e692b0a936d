#pragma once
// Small PNG files that break the format's rules in the ways readers tend to
// disagree on: transparency of the wrong size or place, palettes too short,
// doubled or where none belongs, chunk names that are no names, and chunk
// lengths the file does not hold. Both of the tools' readers must give the
// same image for each, or both refuse it.
#include "tests/support/png_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace huedial_test {

struct malformed_png {
    std::string name; // a file name without its extension
    std::vector<std::uint8_t> bytes;
};

// Signature and IHDR of a width x height image of any colour type and depth.
inline std::vector<std::uint8_t> png_start_at_depth(std::uint8_t colour, std::uint8_t depth, std::uint32_t width,
                                                    std::uint32_t height)
{
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put_u32_be(ihdr, width);
    put_u32_be(ihdr, height);
    ihdr.insert(ihdr.end(), {depth, colour, 0, 0, 0});
    put_png_chunk(file, "IHDR", ihdr);
    return file;
}

// A chunk header claiming length bytes, followed by only the bytes given and
// no CRC: the file ends there.
inline void put_claiming_chunk(std::vector<std::uint8_t>& file, const char type[4], std::uint32_t length,
                               const std::string& data)
{
    put_u32_be(file, length);
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
}

inline std::vector<malformed_png> malformed_pngs()
{
    // 4 x 2 pixels, each row filtered with "none".
    const std::vector<std::uint8_t> grey_rows = {0, 16, 32, 16, 200, 0, 16, 90, 16, 16};
    const std::vector<std::uint8_t> index_rows = {0, 0, 1, 2, 1, 0, 2, 2, 1, 0};
    const std::vector<std::uint8_t> rgb_rows = {0, 0, 16, 0, 9, 9, 9,  0, 16, 0, 200, 1, 2,
                                                0, 1, 2, 3, 0, 16, 0, 0, 16, 0, 7,  7, 7};
    const std::vector<std::uint8_t> three_colours = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // 1-bit indices: 0 1 1 0 and 1 0 0 1.
    const std::vector<std::uint8_t> one_bit_rows = {0, 0x60, 0, 0x90};

    std::vector<malformed_png> files;
    auto add = [&](const char* name, std::vector<std::uint8_t> start,
                   const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& chunks,
                   const std::vector<std::uint8_t>& rows) {
        for (const auto& [type, data] : chunks)
            put_png_chunk(start, type, data);
        put_png_rows_and_end(start, rows);
        files.push_back({name, std::move(start)});
    };
    const auto grey = png_start_at_depth(0, 8, 4, 2);
    const auto rgb = png_start_at_depth(2, 8, 4, 2);
    const auto indexed = png_start_at_depth(3, 8, 4, 2);

    add("grey-trns-4-bytes", grey, {{"tRNS", {0, 16, 0, 0}}}, grey_rows);
    add("grey-trns-twice", grey, {{"tRNS", {0, 16}}, {"tRNS", {0, 200}}}, grey_rows);
    add("grey-trns-after-a-bad-one", grey, {{"tRNS", {0}}, {"tRNS", {0, 200}}}, grey_rows);
    add("grey-with-plte", grey, {{"PLTE", three_colours}}, grey_rows);
    add("grey-with-4-byte-plte", grey, {{"PLTE", {1, 2, 3, 4}}}, grey_rows);
    add("rgb-trns-8-bytes", rgb, {{"tRNS", {0, 0, 0, 16, 0, 0, 0, 0}}}, rgb_rows);
    add("rgb-plte-4-bytes", rgb, {{"PLTE", {1, 2, 3, 4}}}, rgb_rows);
    add("rgb-plte-empty", rgb, {{"PLTE", {}}}, rgb_rows);
    add("rgb-plte-twice", rgb, {{"PLTE", three_colours}, {"PLTE", three_colours}}, rgb_rows);
    add("palette-plte-twice", indexed, {{"PLTE", three_colours}, {"PLTE", three_colours}}, index_rows);
    add("palette-plte-4-bytes", indexed, {{"PLTE", {1, 2, 3, 4}}}, index_rows);
    add("palette-trns-longer-than-plte", indexed, {{"PLTE", three_colours}, {"tRNS", {0, 128, 255, 7}}},
        index_rows);
    add("palette-trns-before-plte", indexed, {{"tRNS", {0, 128}}, {"PLTE", three_colours}}, index_rows);
    add("palette-trns-empty", indexed, {{"PLTE", three_colours}, {"tRNS", {}}}, index_rows);
    // Three entries where a 1-bit index names two: the third and its
    // transparency do not count.
    add("palette-1-bit-trns-past-its-indices", png_start_at_depth(3, 1, 4, 2),
        {{"PLTE", three_colours}, {"tRNS", {0, 128, 255}}}, one_bit_rows);
    add("chunk-named-a1b2", grey, {{"a1b2", {1, 2, 3}}}, grey_rows);
    add("chunk-named-with-a-space", grey, {{"ab d", {1, 2, 3}}}, grey_rows);

    // Lengths the file does not hold, the last chunk cut short.
    auto claiming = [&](const char* name, const char type[4], std::uint32_t length, const std::string& data) {
        std::vector<std::uint8_t> file = grey;
        put_claiming_chunk(file, type, length, data);
        files.push_back({name, std::move(file)});
    };
    claiming("text-claims-2-gib", "tEXt", 0x7fffffff, std::string("Comment\0", 8) + "a few words");
    claiming("compressed-text-claims-2-gib", "zTXt", 0x7fffffff, std::string("Comment\0\0", 9) + "x");
    claiming("international-text-claims-2-gib", "iTXt", 0x7fffffff, std::string("Comment\0\0\0\0\0", 12));
    claiming("colour-profile-claims-7-mb", "iCCP", 7u << 20, std::string("ICC\0\0", 5));
    claiming("private-chunk-claims-2-gib", "prVt", 0x7fffffff, "abc");
    claiming("image-data-claims-1-mb", "IDAT", 1u << 20, "x");
    return files;
}

} // namespace huedial_test
