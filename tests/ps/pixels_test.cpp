// Sample scalings between the channels and the effect's floats, and the
// preview's reduced size.
#include "ps_plugins/ps_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

using namespace vx1;

namespace {

// One document size and the preview extent expected for it.
struct size_case {
    std::int32_t width, height;
    preview_extent expected;
};

class preview_sizes : public ::testing::TestWithParam<size_case> {};

} // namespace

// reduced is true only when the size changed: 1401 × 1401 becomes 1400 × 1400 and is reduced,
// while 640 × 480 is kept as it is.
TEST_P(preview_sizes, BringTheLongerSideTo1400)
{
    const size_case& c = GetParam();
    const preview_extent e = preview_size(c.width, c.height);
    EXPECT_EQ(e.width, c.expected.width);
    EXPECT_EQ(e.height, c.expected.height);
    EXPECT_EQ(e.reduced, c.expected.reduced);
}

INSTANTIATE_TEST_SUITE_P(Documents, preview_sizes,
                         ::testing::Values(size_case{3000, 2000, {1400, 933, true}},
                                           size_case{2000, 3000, {933, 1400, true}},
                                           size_case{1400, 1400, {1400, 1400, false}},
                                           size_case{1401, 1401, {1400, 1400, true}},
                                           size_case{640, 480, {640, 480, false}}));

// The 8-bit scale is v / 255, and every one of the 256 values must come back exactly.
TEST(Samples8, EveryValueSurvivesReadAndWrite)
{
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(unit_from_sample8(std::uint8_t(v)), float(v) / 255.0f);
        EXPECT_EQ(sample8_from_unit(unit_from_sample8(std::uint8_t(v))), v);
    }
}

// The 16-bit scale runs from 0 to 32768, with 32768 as 1.0; the round trip is checked for every
// level.
TEST(Samples16, EveryValueSurvivesReadAndWriteAnd32768IsOne)
{
    EXPECT_EQ(unit_from_sample16(32768), 1.0f);
    EXPECT_EQ(unit_from_sample16(0), 0.0f);
    EXPECT_EQ(sample16_from_unit(1.0f), 32768);
    EXPECT_EQ(sample16_from_unit(0.0f), 0);
    for (std::uint32_t v = 0; v <= 32768; ++v)
        ASSERT_EQ(sample16_from_unit(unit_from_sample16(std::uint16_t(v))), v);
}

// Level 0 reads as 0, on the halfway mark to level 1; the colour table at
// Strength 0 gives it back a rounding error higher. The two are parted at the
// midpoint of what they read as.
TEST(Samples16, LevelZeroSurvivesARoundingErrorAboveIt)
{
    // level1 is what sample 1 reads as; values below about half of it must give 0, and values from
    // about half up to just past it must give 1.
    const float level1 = unit_from_sample16(1);
    for (float f : {0.0f, std::numeric_limits<float>::denorm_min(), 1e-9f, level1 * 0.45f})
        EXPECT_EQ(sample16_from_unit(f), 0) << f;
    for (float f : {level1 * 0.55f, level1, std::nextafter(level1, 0.0f), std::nextafter(level1, 1.0f)})
        EXPECT_EQ(sample16_from_unit(f), 1) << f;
    EXPECT_EQ(sample16_from_unit(unit_from_sample16(2)), 2);
}

TEST(Samples, ValuesOutsideTheRangeAreClampedBeforeConversion)
{
    // Negatives, −0, −infinity and NaN must all give 0; anything above 1 must give the top sample,
    // 255 or 32768.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float f : {-0.5f, -inf, nan, -0.0f}) {
        EXPECT_EQ(sample8_from_unit(f), 0) << f;
        EXPECT_EQ(sample16_from_unit(f), 0) << f;
    }
    for (float f : {1.0001f, 7.0f, inf}) {
        EXPECT_EQ(sample8_from_unit(f), 255) << f;
        EXPECT_EQ(sample16_from_unit(f), 32768) << f;
    }
}

TEST(Samples, GoToTheNearestSample)
{
    // 10.4 rounds down to 10, 10.6 up to 11, and 254.7 up to 255.
    EXPECT_EQ(sample8_from_unit(10.4f / 255.0f), 10);
    EXPECT_EQ(sample8_from_unit(10.6f / 255.0f), 11);
    EXPECT_EQ(sample8_from_unit(254.7f / 255.0f), 255);
    // 16-bit sample v reads as (v - 0.5) / 32767.5.
    EXPECT_EQ(sample16_from_unit((99.6f - 0.5f) / 32767.5f), 100);
    EXPECT_EQ(sample16_from_unit((100.4f - 0.5f) / 32767.5f), 100);
}

TEST(PreviewAverage, TakesTheTruncatedMeanOfEachBlock)
{
    // Index i averages two neighbours from each row, truncated: 10 >> 2 = 2, 1019 / 4 = 254.75
    // gives 254, and in 16 bits 32767.75 gives 32767.
    const std::uint8_t top8[] = {1, 2, 255, 255};
    const std::uint8_t bottom8[] = {3, 4, 255, 254};
    EXPECT_EQ(average_2x2(top8, bottom8, 0), 2);
    EXPECT_EQ(average_2x2(top8, bottom8, 1), 254);
    const std::uint16_t top16[] = {32768, 32768};
    const std::uint16_t bottom16[] = {32768, 32767};
    EXPECT_EQ(average_2x2(top16, bottom16, 0), 32767);
}

namespace {

// The float's bits are copied with memcpy so that the checks compare exact bit patterns, which
// tells −0 from 0 and one NaN from another.
std::uint32_t bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

} // namespace

TEST(PixelSamples, TheVectorFormGivesTheBitsOfTheScalarForm)
{
    // The inputs are special values, every 16-bit level and the point halfway past it, fine steps
    // near zero, each 8-bit level with its midpoint and the next float after it, and 200000
    // pseudo-random values.
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-30f, -1e-30f, 1.0000001f, 0.99999994f,
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
    for (int v = 0; v <= 32768; ++v) {
        values.push_back(unit_from_sample16(std::uint16_t(v)));
        values.push_back((float(v) + 0.5f) / 32767.5f);
    }
    for (float f = 0.0f; f < 3.0f / 32767.5f; f = std::nextafter(f, 1.0f) + 1e-10f)
        values.push_back(f);
    for (int v = 0; v < 256; ++v) {
        values.push_back(float(v) / 255.0f);
        values.push_back((float(v) + 0.5f) / 255.0f);
        values.push_back(std::nextafter((float(v) + 0.5f) / 255.0f, 2.0f));
    }
    std::uint32_t seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        // A linear congruential step; its top 24 bits scaled to [0, 1), times 1.2 minus 0.1, give
        // values in [−0.1, 1.1), a little past both ends of the range.
        seed = seed * 1664525u + 1013904223u;
        values.push_back(float(seed >> 8) / float(1u << 24) * 1.2f - 0.1f);
    }
    // The windows of four advance by three, so neighbouring pixels share one value; each pixel is
    // compared at both depths.
    for (std::size_t i = 0; i + 3 < values.size(); i += 3)
        for (int depth : {8, 16}) {
            const tColorARGB p{values[i], values[i + 1], values[i + 2], values[i + 3]};
            ASSERT_EQ(pixel_samples(p, depth), pixel_samples_portable(p, depth)) << i << " at " << depth;
        }
    // Every third 16-bit value is tested, with g and b as its multiples by 7 and 13 wrapped to 16
    // bits, and alpha fixed at 0.25.
    for (std::uint32_t v = 0; v < 65536; v += 3) {
        const auto r = std::uint16_t(v), g = std::uint16_t((v * 7) & 0xFFFF), b = std::uint16_t((v * 13) & 0xFFFF);
        const tColorARGB fast = pixel_units16(0.25f, r, g, b), reference = pixel_units16_portable(0.25f, r, g, b);
        ASSERT_EQ(bits(fast.a), bits(reference.a));
        ASSERT_EQ(bits(fast.r), bits(reference.r)) << v;
        ASSERT_EQ(bits(fast.g), bits(reference.g)) << v;
        ASSERT_EQ(bits(fast.b), bits(reference.b)) << v;
    }
}
