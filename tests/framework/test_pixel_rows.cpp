/*
 * Checks the row converters that reorder 8-bit RGBA, BGRA, ARGB or ABGR pixels into ARGB, either
 * as 8-bit channels or widened to 16 bits by multiplying by 128 or 256. Each converter takes a
 * destination, a source, two strides and a width-by-height size. The tests cover every order on
 * every byte value, rows written with strides wider than the pixels, and fractional or
 * non-positive sizes.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "framework/pixel_rows.h"

namespace vx1 {
namespace {

using convert8 = void (*)(std::uint8_t*, const std::uint8_t*, std::ptrdiff_t, std::ptrdiff_t, const tSizeD&);
using convert16 = void (*)(std::uint16_t*, const std::uint8_t*, std::ptrdiff_t, std::ptrdiff_t, const tSizeD&);

struct order_case {
    const char* name;
    convert8 to8;
    convert16 to16_x128;
    convert16 to16_x256;
    // from[ch] is the position within a source pixel whose byte lands in output channel ch. For
    // rgba, the alpha at position 3 comes out first.
    std::array<int, 4> from; // source positions of A, R, G, B
};

const order_case orders[] = {
    {"rgba", rgba8_to_argb8, rgba8_to_argb16_x128, rgba8_to_argb16_x256, {3, 0, 1, 2}},
    {"bgra", bgra8_to_argb8, bgra8_to_argb16_x128, bgra8_to_argb16_x256, {3, 2, 1, 0}},
    {"argb", argb8_to_argb8, argb8_to_argb16_x128, argb8_to_argb16_x256, {0, 1, 2, 3}},
    {"abgr", abgr8_to_argb8, abgr8_to_argb16_x128, abgr8_to_argb16_x256, {0, 3, 2, 1}},
};

// Returns the first four output channels as ints, so 8-bit and 16-bit results compare against the
// same quad type.
template <class Channel>
std::array<int, 4> first_pixel(const Channel* d)
{
    return {d[0], d[1], d[2], d[3]};
}

TEST(PixelRows, ExamplesOfEachOrder)
{
    using quad = std::array<int, 4>;
    const std::uint8_t rgba[4] = {10, 20, 30, 255};
    std::uint8_t d8[4];
    std::uint16_t d16[4];
    rgba8_to_argb8(d8, rgba, 4, 4, {1, 1});
    EXPECT_EQ(first_pixel(d8), (quad{255, 10, 20, 30}));
    rgba8_to_argb16_x128(d16, rgba, 4, 4, {1, 1});
    // Each channel is multiplied by 128, so 255 becomes 32640 and 10 becomes 1280. The x256 call
    // below gives 65280 and 2560 for the same bytes.
    EXPECT_EQ(first_pixel(d16), (quad{32640, 1280, 2560, 3840}));
    rgba8_to_argb16_x256(d16, rgba, 4, 4, {1, 1});
    EXPECT_EQ(first_pixel(d16), (quad{65280, 2560, 5120, 7680}));

    const std::uint8_t p[4] = {1, 2, 3, 4};
    bgra8_to_argb8(d8, p, 4, 4, {1, 1});
    EXPECT_EQ(first_pixel(d8), (quad{4, 3, 2, 1}));
    abgr8_to_argb8(d8, p, 4, 4, {1, 1});
    EXPECT_EQ(first_pixel(d8), (quad{1, 4, 3, 2}));
    argb8_to_argb8(d8, p, 4, 4, {1, 1});
    EXPECT_EQ(first_pixel(d8), (quad{1, 2, 3, 4}));
}

TEST(PixelRows, EveryOrderAndScaleOverAllByteValues)
{
    // 64 pixels covering bytes 0..255 once each, in one row.
    std::vector<std::uint8_t> source(256);
    // Descending bytes 255..0 give every position in every pixel a distinct value, so a swapped
    // channel shows up in the comparison.
    for (int i = 0; i < 256; ++i)
        source[i] = static_cast<std::uint8_t>(255 - i);
    for (const auto& o : orders) {
        std::vector<std::uint8_t> d8(256);
        std::vector<std::uint16_t> d128(256), d256(256);
        o.to8(d8.data(), source.data(), 256, 256, {64, 1});
        o.to16_x128(d128.data(), source.data(), 256, 256, {64, 1});
        o.to16_x256(d256.data(), source.data(), 256, 256, {64, 1});
        for (int px = 0; px < 64; ++px) {
            for (int ch = 0; ch < 4; ++ch) {
                const unsigned v = source[4 * px + o.from[ch]];
                ASSERT_EQ(d8[4 * px + ch], v) << o.name;
                ASSERT_EQ(d128[4 * px + ch], v * 128) << o.name;
                ASSERT_EQ(d256[4 * px + ch], v * 256) << o.name;
            }
        }
    }
}

TEST(PixelRows, StridesLeaveRowEndsUntouched)
{
    std::vector<std::uint8_t> source(16 * 2, 200);
    std::vector<std::uint16_t> d(16 * 2, 7);
    // A size of 3 x 2 writes 3 pixels of 4 channels per row, each 200 * 128 = 25600. With both
    // strides at 16, channels 12..15 of each row keep the fill value 7.
    rgba8_to_argb16_x128(d.data(), source.data(), 16, 16, {3, 2});
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(d[16 * row + i], 25600);
        for (int i = 12; i < 16; ++i)
            EXPECT_EQ(d[16 * row + i], 7);
    }
}

TEST(PixelRows, SizesCountAsDoubles)
{
    struct {
        tSizeD size;
        int pixels_written;
    } const cases[] = {{{0, 5}, 0}, {{5, 0}, 0}, {{-1, 3}, 0}, {{2.5, 1}, 3}, {{1, 1.2}, 2}, {{4, 1}, 4}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> source(64, 9);
        std::vector<std::uint8_t> d(64, 0);
        argb8_to_argb8(d.data(), source.data(), 16, 16, c.size);
        int written = 0;
        for (int px = 0; px < 16; ++px)
            written += d[4 * px] == 9 ? 1 : 0;
        EXPECT_EQ(written, c.pixels_written) << c.size.width << " x " << c.size.height;
    }
}

} // namespace
} // namespace vx1
