// Sample scalings between the channels and the effect's floats, and the
// preview's reduced size.
#include "ps_plugins/ps_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vx1;

namespace {

struct size_case {
    std::int32_t width, height;
    preview_extent expected;
};

class preview_sizes : public ::testing::TestWithParam<size_case> {};

} // namespace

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

TEST(Samples8, EveryValueSurvivesReadAndWrite)
{
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(unit_from_sample8(std::uint8_t(v)), float(v) / 255.0f);
        EXPECT_EQ(sample8_from_unit(unit_from_sample8(std::uint8_t(v))), v);
    }
}

TEST(Samples16, EveryValueSurvivesReadAndWriteAnd32768IsOne)
{
    EXPECT_EQ(unit_from_sample16(32768), 1.0f);
    EXPECT_EQ(unit_from_sample16(0), 0.0f);
    EXPECT_EQ(sample16_from_unit(1.0f), 32768);
    EXPECT_EQ(sample16_from_unit(0.0f), 0);
    for (std::uint32_t v = 0; v <= 32768; ++v)
        ASSERT_EQ(sample16_from_unit(unit_from_sample16(std::uint16_t(v))), v);
}

TEST(Samples, ValuesOutsideTheRangeAreClampedBeforeConversion)
{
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
    EXPECT_EQ(sample8_from_unit(10.4f / 255.0f), 10);
    EXPECT_EQ(sample8_from_unit(10.6f / 255.0f), 11);
    EXPECT_EQ(sample8_from_unit(254.7f / 255.0f), 255);
    // 16-bit sample v reads as (v - 0.5) / 32767.5.
    EXPECT_EQ(sample16_from_unit((99.6f - 0.5f) / 32767.5f), 100);
    EXPECT_EQ(sample16_from_unit((100.4f - 0.5f) / 32767.5f), 100);
}

TEST(PreviewAverage, TakesTheTruncatedMeanOfEachBlock)
{
    const std::uint8_t top8[] = {1, 2, 255, 255};
    const std::uint8_t bottom8[] = {3, 4, 255, 254};
    EXPECT_EQ(average_2x2(top8, bottom8, 0), 2);
    EXPECT_EQ(average_2x2(top8, bottom8, 1), 254);
    const std::uint16_t top16[] = {32768, 32768};
    const std::uint16_t bottom16[] = {32768, 32767};
    EXPECT_EQ(average_2x2(top16, bottom16, 0), 32767);
}
