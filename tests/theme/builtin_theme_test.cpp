/*
 * Checks the theme file shipped with the program. The file is read once per suite into a shared
 * tintset_v1 and checked for its identity fields, the seven anchor angles, the PNG header of its
 * background, and colour properties of every anchor's 32-cube table. Each test asserts that the
 * load succeeded before it touches the shared theme, so an unreadable file fails with the path
 * rather than crashing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "theme/tintset.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {
namespace {

using table_t = tintset_v1::lut_type;

class BuiltinTheme : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The object lives until TearDownTestSuite, so every
    // test sees the same loaded state and none may change it.
    static void SetUpTestSuite()
    {
        theme = new tintset_v1;
        loaded = tintset_file_serializer_v1::read_theme_from_file(*theme, HUEDIAL_BUILTIN_THEME_FILE);
    }
    static void TearDownTestSuite()
    {
        delete theme;
        theme = nullptr;
    }
    static tintset_v1* theme;
    static bool loaded;
};
tintset_v1* BuiltinTheme::theme = nullptr;
bool BuiltinTheme::loaded = false;

// Reads a PNG length or dimension field. Each byte goes through uint8_t first, so a byte of 0x80
// or more, held in a signed char, cannot spread sign bits into the higher positions.
std::uint32_t big_endian_u32(const char* p)
{
    return (std::uint32_t(std::uint8_t(p[0])) << 24) | (std::uint32_t(std::uint8_t(p[1])) << 16) |
           (std::uint32_t(std::uint8_t(p[2])) << 8) | std::uint8_t(p[3]);
}

TEST_F(BuiltinTheme, ReadsBackAsUidOneVersionTwoWithSevenAnchors)
{
    ASSERT_TRUE(loaded) << HUEDIAL_BUILTIN_THEME_FILE;
    EXPECT_EQ(theme->get_uuid(), 1u);
    EXPECT_EQ(theme->get_version(), 2u);
    EXPECT_FALSE(theme->get_name().empty());
    EXPECT_FALSE(theme->get_post_processing_lut());
    const auto anchors = theme->get_luts();
    ASSERT_EQ(anchors.size(), 7u);
    const float angles[] = {0.0f, 55.0f, 110.0f, 165.0f, 200.0f, 260.0f, 312.0f};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(anchors[i].angle, angles[i]);
    EXPECT_TRUE(theme->is_self_consistent());
}

TEST_F(BuiltinTheme, BackgroundIsAWheelImageAtTwiceTheLogicalSize)
{
    ASSERT_TRUE(loaded);
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk (4-byte length, 4-byte type, 13
    // data bytes, 4-byte CRC), so the reads below stay inside the buffer.
    ASSERT_GT(theme->get_background_raw_data_length(), 33u);
    const char* png = theme->get_background_raw_data();
    EXPECT_EQ(std::string(png, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(std::string(png + 12, 4), "IHDR");
    // Width is at offset 16 and height at offset 20, both big-endian.
    EXPECT_EQ(big_endian_u32(png + 16), 678u);
    EXPECT_EQ(big_endian_u32(png + 20), 678u);
}

// What a colourist expects of each grade: greys stay near grey, black and
// white barely move, neighbouring cells change smoothly, and no two grades
// are the same.
TEST_F(BuiltinTheme, GradesAreSmoothDistinctAndKeepNeutralsNearNeutral)
{
    ASSERT_TRUE(loaded);
    const auto anchors = theme->get_luts();
    for (const auto& anchor : anchors) {
        const table_t& t = *anchor.lut;
        // Walks the grey diagonal. Cell (k, k, k) must keep its channels within 0.06 of each other
        // and its mean within 0.08 of k/31; for example, k = 31 expects a mean near 1.
        for (std::size_t k = 0; k < 32; ++k) {
            const tColorARGB& grey = t.cells[table_t::index_of(k, k, k)];
            const float spread = std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b});
            EXPECT_LT(spread, 0.06f) << anchor.angle << " grey " << k;
            EXPECT_NEAR((grey.r + grey.g + grey.b) / 3.0f, k / 31.0f, 0.08f) << anchor.angle << " grey " << k;
        }
        EXPECT_LT(t.cells.front().r + t.cells.front().g + t.cells.front().b, 0.01f);
        EXPECT_GT(t.cells.back().r + t.cells.back().g + t.cells.back().b, 2.99f);
        // Largest jump between neighbouring cells along the blue axis only; red and green
        // neighbours are not compared.
        float steepest = 0.0f;
        for (std::size_t r = 0; r < 32; ++r)
            for (std::size_t g = 0; g < 32; ++g)
                for (std::size_t b = 0; b + 1 < 32; ++b) {
                    const tColorARGB& c0 = t.cells[table_t::index_of(r, g, b)];
                    const tColorARGB& c1 = t.cells[table_t::index_of(r, g, b + 1)];
                    steepest = std::max({steepest, std::fabs(c1.r - c0.r), std::fabs(c1.g - c0.g),
                                         std::fabs(c1.b - c0.b)});
                }
        EXPECT_LT(steepest, 0.15f) << anchor.angle;
    }
    for (std::size_t i = 0; i < anchors.size(); ++i)
        for (std::size_t j = i + 1; j < anchors.size(); ++j) {
            double total = 0.0;
            const auto& a = anchors[i].lut->cells;
            const auto& b = anchors[j].lut->cells;
            for (std::size_t n = 0; n < a.size(); ++n)
                total += std::fabs(a[n].r - b[n].r) + std::fabs(a[n].g - b[n].g) + std::fabs(a[n].b - b[n].b);
            // The mean absolute difference per cell, summed over three channels, must exceed 0.01
            // for every pair of anchors, which is 21 pairs for seven anchors.
            EXPECT_GT(total / a.size(), 0.01) << anchors[i].angle << " vs " << anchors[j].angle;
        }
}

} // namespace
} // namespace vx1
