#pragma once
// PNG files built byte by byte, for tests of readers that must not trust a
// header: the header can claim any size, the data holds only a few rows.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace huedial_test {

inline void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

inline void put_png_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data)
{
    put_u32_be(out, std::uint32_t(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32_be(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A PNG file whose header claims width x height 8-bit RGBA pixels, then
// padding bytes in a private chunk (none when 0) and one IDAT holding a
// single compressed row of zeros.
inline std::vector<std::uint8_t> claiming_png(std::uint32_t width, std::uint32_t height, std::size_t padding = 0,
                                              bool interlaced = false)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put_u32_be(ihdr, width);
    put_u32_be(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, std::uint8_t(interlaced ? 1 : 0)});
    put_png_chunk(out, "IHDR", ihdr);
    if (padding)
        put_png_chunk(out, "prVt", std::vector<std::uint8_t>(padding, 0));
    std::vector<std::uint8_t> raw(std::size_t(width) * 4 + 1, 0), packed(compressBound(uLong(raw.size())));
    uLongf packed_size = uLongf(packed.size());
    compress(packed.data(), &packed_size, raw.data(), uLong(raw.size()));
    packed.resize(packed_size);
    put_png_chunk(out, "IDAT", packed);
    put_png_chunk(out, "IEND", {});
    return out;
}

// The start of an 8-bit file of colour type colour: signature and IHDR.
inline std::vector<std::uint8_t> png_start(std::uint8_t colour, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put_u32_be(ihdr, width);
    put_u32_be(ihdr, height);
    ihdr.insert(ihdr.end(), {8, colour, 0, 0, 0});
    put_png_chunk(file, "IHDR", ihdr);
    return file;
}

// The filtered rows raw packed into one IDAT, and IEND: the file complete.
inline void put_png_rows_and_end(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& raw)
{
    std::vector<std::uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packed_size = uLongf(packed.size());
    compress(packed.data(), &packed_size, raw.data(), uLong(raw.size()));
    packed.resize(packed_size);
    put_png_chunk(file, "IDAT", packed);
    put_png_chunk(file, "IEND", {});
}

// A complete 8-bit RGB PNG, every pixel of one colour.
inline std::vector<std::uint8_t> solid_png(std::uint32_t width, std::uint32_t height, std::uint8_t red,
                                           std::uint8_t green, std::uint8_t blue)
{
    std::vector<std::uint8_t> out = png_start(2, width, height);
    std::vector<std::uint8_t> raw;
    raw.reserve((std::size_t(width) * 3 + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < width; ++x)
            raw.insert(raw.end(), {red, green, blue});
    }
    put_png_rows_and_end(out, raw);
    return out;
}

// The data of an iCCP chunk: a keyword and a compressed ICC profile whose
// header passes libpng's checks, for values of colour space space ("RGB "
// or "GRAY"), its tag table empty and the rest a pattern.
inline std::vector<std::uint8_t> iccp_data(const char space[4])
{
    std::vector<std::uint8_t> profile(600);
    for (std::size_t i = 0; i < profile.size(); ++i)
        profile[i] = std::uint8_t(i * 7);
    auto put_at = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            profile[at + std::size_t(k)] = std::uint8_t(v >> (24 - 8 * k));
    };
    auto name_at = [&](std::size_t at, const char* four) {
        for (int k = 0; k < 4; ++k)
            profile[at + std::size_t(k)] = std::uint8_t(four[k]);
    };
    put_at(0, std::uint32_t(profile.size()));
    put_at(4, 0);
    put_at(8, 0x02100000); // version 2.1
    name_at(12, "mntr");
    name_at(16, space);
    name_at(20, "XYZ ");
    for (std::size_t at = 24; at < 36; ++at)
        profile[at] = 0;
    name_at(36, "acsp");
    for (std::size_t at = 40; at < 128; ++at)
        profile[at] = 0;
    put_at(64, 0); // perceptual
    put_at(68, 0x0000F6D6); // the D50 white point
    put_at(72, 0x00010000);
    put_at(76, 0x0000D32D);
    put_at(128, 0); // no tags
    std::vector<std::uint8_t> packed(1000);
    uLongf packed_size = uLongf(packed.size());
    compress(packed.data(), &packed_size, profile.data(), uLong(profile.size()));
    std::vector<std::uint8_t> iccp = {'W', 'i', 'd', 'e', ' ', 'G', 'a', 'm', 'u', 't', 0, 0};
    iccp.insert(iccp.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packed_size));
    return iccp;
}

// An 8-bit file of colour type colour (0 grey, 2 RGB, 6 RGBA) with colour
// tags: iCCP (a profile for its colour type), cHRM, gAMA and pHYs, or sRGB,
// gAMA and pHYs (iCCP and sRGB exclude each other); the rows a smooth
// pattern.
inline std::vector<std::uint8_t> tagged_png(bool icc, std::uint8_t colour, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> file = png_start(colour, width, height);
    if (icc) {
        put_png_chunk(file, "iCCP", iccp_data(colour & 2 ? "RGB " : "GRAY"));
        std::vector<std::uint8_t> chrm;
        for (std::uint32_t v : {31270u, 32900u, 73470u, 26530u, 11510u, 82650u, 15670u, 1770u})
            put_u32_be(chrm, v);
        put_png_chunk(file, "cHRM", chrm);
    } else {
        put_png_chunk(file, "sRGB", {0});
    }
    std::vector<std::uint8_t> gama, phys;
    put_u32_be(gama, 45455);
    put_png_chunk(file, "gAMA", gama);
    put_u32_be(phys, 11811);
    put_u32_be(phys, 11811);
    phys.push_back(1);
    put_png_chunk(file, "pHYs", phys);
    const std::size_t channels = colour == 0 ? 1 : colour == 2 ? 3 : 4;
    std::vector<std::uint8_t> raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (std::size_t i = 0; i < std::size_t(width) * channels; ++i)
            raw.push_back(std::uint8_t(i * 5 + y * 3));
    }
    put_png_rows_and_end(file, raw);
    return file;
}

// Every chunk of a PNG file, in order, as its type and data.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> png_chunks_of(const std::vector<std::uint8_t>& file)
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = std::size_t(file[at]) << 24 | std::size_t(file[at + 1]) << 16 |
                                   std::size_t(file[at + 2]) << 8 | file[at + 3];
        if (at + 12 + length > file.size())
            break;
        chunks.emplace_back(std::string(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8)),
                            std::vector<std::uint8_t>(file.begin() + std::ptrdiff_t(at + 8),
                                                      file.begin() + std::ptrdiff_t(at + 8 + length)));
        at += 12 + length;
    }
    return chunks;
}

} // namespace huedial_test
