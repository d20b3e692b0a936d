#pragma once
// PNG files built byte by byte, for tests of readers that must not trust a
// header: the header can claim any size, the data holds only a few rows.
#include <zlib.h>

#include <cstdint>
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

// A complete 8-bit RGB PNG, every pixel of one colour.
inline std::vector<std::uint8_t> solid_png(std::uint32_t width, std::uint32_t height, std::uint8_t red,
                                           std::uint8_t green, std::uint8_t blue)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put_u32_be(ihdr, width);
    put_u32_be(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    put_png_chunk(out, "IHDR", ihdr);
    std::vector<std::uint8_t> raw;
    raw.reserve((std::size_t(width) * 3 + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < width; ++x)
            raw.insert(raw.end(), {red, green, blue});
    }
    std::vector<std::uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packed_size = uLongf(packed.size());
    compress(packed.data(), &packed_size, raw.data(), uLong(raw.size()));
    packed.resize(packed_size);
    put_png_chunk(out, "IDAT", packed);
    put_png_chunk(out, "IEND", {});
    return out;
}

} // namespace huedial_test
