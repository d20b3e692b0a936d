// Reduction of host frames to preview images, and the colour grid that
// carries colours through the viewer's transform.
#include "aex_plugins/colour_grid.h"
#include "aex_plugins/image_downscale.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Reads the float pixel at logical (x, y). In a bottom-up image, logical row y sits at memory row
// height - 1 - y, so with 900 rows y = 0 reads row 899.
vx1::tColorARGB target_pixel(const vx1::image& img, std::uint64_t x, std::uint64_t y)
{
    vx1::tColorARGB c;
    std::uint64_t row = img.bottom_up ? img.height - 1 - y : y;
    // Each float pixel is 16 bytes, and memcpy needs no alignment of the source bytes.
    std::memcpy(&c, img.data + row * img.row_bytes + x * sizeof c, sizeof c);
    return c;
}

// An image describing memory of someone else, as the adapter describes host frames.
void describe(vx1::image& img, std::vector<std::uint8_t>& bytes, std::uint64_t w, std::uint64_t h,
              vx1::image_format f, std::size_t pixel_size, bool bottom_up = false)
{
    // The image only points at bytes, which must outlive it; rows are packed with no padding.
    img.data = bytes.data();
    img.width = w;
    img.height = h;
    img.row_bytes = w * pixel_size;
    img.format = f;
    img.bottom_up = bottom_up;
}

} // namespace

TEST(DownscaleFrom, SizesFollowTheLongerEdge)
{
    struct size_case {
        std::uint64_t w, h, limit, out_w, out_h;
    };
    // The longer edge becomes the limit and the other edge is scaled by the same ratio and
    // truncated: 900 * 1600 / 1601 is 899.4, so 899. A 2x1 source at limit 1 gives 1x0, and
    // sources within the limit keep their size.
    const size_case cases[] = {{1920, 1080, 1600, 1600, 900}, {1601, 900, 1600, 1600, 899},
                               {3000, 4000, 1600, 1200, 1600}, {800, 600, 1600, 800, 600},
                               {2, 1, 1, 1, 0},                {0, 0, 1600, 0, 0}};
    for (const auto& c : cases) {
        // The extra byte keeps the buffer non-empty even in the 0x0 case.
        std::vector<std::uint8_t> bytes(c.w * c.h * 4 + 1);
        vx1::image source;
        describe(source, bytes, c.w, c.h, vx1::image_format::argb8, 4);
        vx1::image target;
        vx1::downscale_from(target, source, c.limit);
        EXPECT_EQ(target.width, c.out_w) << c.w << "x" << c.h;
        EXPECT_EQ(target.height, c.out_h) << c.w << "x" << c.h;
        EXPECT_EQ(target.format, vx1::image_format::argb_float);
        EXPECT_EQ(target.row_bytes, c.out_w * 16);
        EXPECT_TRUE(target.owns_data);
    }
}

TEST(DownscaleFrom, SmallEnoughSourceComesBackInFloat)
{
    // Two argb8 pixels, alpha first: opaque red and opaque blue.
    std::vector<std::uint8_t> bytes = {255, 255, 0, 0, 255, 0, 0, 255};
    vx1::image source;
    describe(source, bytes, 2, 1, vx1::image_format::argb8, 4);
    vx1::image target;
    // A limit equal to the longer edge keeps the size, so only the format changes.
    vx1::downscale_from(target, source, 2);
    ASSERT_EQ(target.width, 2u);
    ASSERT_EQ(target.height, 1u);
    EXPECT_EQ(target_pixel(target, 0, 0), (vx1::tColorARGB{1, 1, 0, 0}));
    EXPECT_EQ(target_pixel(target, 1, 0), (vx1::tColorARGB{1, 0, 0, 1}));
    // A second reduction into the same image replaces its buffer.
    vx1::downscale_from(target, source, 1);
    // The 2x1 source at limit 1 gives 1x0, as in the size table.
    EXPECT_EQ(target.height, 0u);
}

TEST(DownscaleFrom, AveragesTheSourceColumnsAndRowsEachTargetPixelCovers)
{
    // 3840 to 1600 and 2160 to 900 are both a factor of 2.4. Target column x therefore covers
    // source columns floor(2.4x) to floor(2.4(x + 1)) - 1: two columns, two columns, then three,
    // as the checks below use.
    const std::uint64_t w = 3840, h = 2160;
    std::vector<std::uint8_t> bytes(w * h * 8);
    // Red carries the column, green the row, both in host 16-bit.
    for (std::uint64_t y = 0; y < h; ++y)
        for (std::uint64_t x = 0; x < w; ++x) {
            // Alpha 32767 is full in host 16-bit and comes out as 1.0. Red and green are 8 times
            // the column and row.
            std::uint16_t px[4] = {32767, std::uint16_t(x * 8), std::uint16_t(y * 8), 0};
            std::memcpy(bytes.data() + (y * w + x) * 8, px, 8);
        }
    vx1::image source;
    describe(source, bytes, w, h, vx1::image_format::argb16_host, 8, true);
    vx1::image target;
    vx1::downscale_from(target, source, 1600);
    ASSERT_EQ(target.width, 1600u);
    ASSERT_EQ(target.height, 900u);
    EXPECT_TRUE(target.bottom_up);
    const float q = 1.0f / 32767.0f;
    EXPECT_FLOAT_EQ(target_pixel(target, 0, 0).r, (0 + 8) / 2.0f * q);
    EXPECT_FLOAT_EQ(target_pixel(target, 1, 0).r, (16 + 24) / 2.0f * q);
    EXPECT_FLOAT_EQ(target_pixel(target, 2, 0).r, (32 + 40 + 48) / 3.0f * q);
    EXPECT_FLOAT_EQ(target_pixel(target, 0, 0).a, 1.0f);
    // Logical rows come from the source's logical rows, bottom-up on both sides.
    std::uint64_t r0 = h - 1, r1 = h - 2;
    // In the bottom-up source, logical rows 0 and 1 are memory rows 2159 and 2158, which the fill
    // loop gave green values 2159 * 8 and 2158 * 8.
    EXPECT_FLOAT_EQ(target_pixel(target, 0, 0).g, float(std::uint16_t(r0 * 8) + std::uint16_t(r1 * 8)) / 2.0f * q);
}

TEST(ColourGrid, IdentityGridTurnsColoursIntoTheirNearestGridLevel)
{
    std::vector<PF_PixelFloat> grid(vx1::colour_grid_entries);
    vx1::fill_identity_grid(grid.data());
    const float q = vx1::byte_to_unit;
    EXPECT_EQ(grid[0].alpha, 1.0f);
    // The grid has 18 levels per channel, red slowest and blue fastest. Level i holds 15 * i in
    // bytes, so indices 5, 7 and 17 give 75, 105 and 255.
    std::size_t k = (5 * 18 + 7) * 18 + 17;
    EXPECT_EQ(grid[k].red, 75 * q);
    EXPECT_EQ(grid[k].green, 105 * q);
    EXPECT_EQ(grid[k].blue, 255 * q);

    struct colour_case {
        vx1::tColorARGB in, out;
    };
    // Off-grid channels snap to a level (0.49 to 120, 0.2 to 45 in bytes). Values already on a
    // level stay, and alpha passes through unchanged.
    const colour_case cases[] = {{{1, 0.49f, 0.49f, 0.49f}, {1, 120 * q, 120 * q, 120 * q}},
                                 {{0.5f, 1, 0, 0.2f}, {0.5f, 1, 0, 45 * q}},
                                 {{0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}}};
    for (const auto& c : cases) {
        vx1::tColorARGB colour = c.in;
        vx1::convert_colour_on_grid(grid.data(), colour);
        EXPECT_EQ(colour, c.out);
    }
    // Every grid colour maps onto itself.
    for (std::size_t i = 0; i < vx1::colour_grid_entries; i += 7) {
        // Only every seventh entry is checked, each with alpha 1.
        vx1::tColorARGB colour{1, grid[i].red, grid[i].green, grid[i].blue};
        vx1::convert_colour_on_grid(grid.data(), colour);
        EXPECT_EQ(colour, (vx1::tColorARGB{1, grid[i].red, grid[i].green, grid[i].blue}));
    }
}
