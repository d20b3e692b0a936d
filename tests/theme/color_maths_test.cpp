/*
 * Tests tintset_v1's colour conversions and float comparison against the double-precision HSL
 * yardstick. The cases cover known colours, dense grids in both directions, out-of-range inputs, a
 * random round trip and the tolerance rule of floatEqual. The value called c here is compared with
 * the reference saturation, and l with lightness. Random cases use fixed seeds, so a failure
 * repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/theme/hsl_reference.h"
#include "theme/tintset.h"

namespace vx1 {
namespace {

using test::hsl_d;
using test::reference_hsl2rgb;
using test::reference_rgb2hsl;

// Unsigned shortest distance between two hues, so 359 and 1 are 2 apart, not 358.
double hue_gap(double a, double b)
{
    return std::fabs(test::hue_offset(a, b));
}

TEST(ColorMaths, Rgb2HclKnownColours)
{
    struct known {
        float r, g, b, h, c, l;
    } cases[] = {
        {1.0f, 0.0f, 1.0f, 300.0f, 1.0f, 0.5f}, {0.8f, 0.2f, 0.2f, 0.0f, 0.6f, 0.5f},
        {0.4f, 0.4f, 0.4f, 0.0f, 0.0f, 0.4f},   {1.0f, 1.0f, 0.0f, 60.0f, 1.0f, 0.5f},
        {0.0f, 0.0f, 1.0f, 240.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& k : cases) {
        float h, c, l;
        tintset_v1::rgb2hcl(k.r, k.g, k.b, h, c, l);
        EXPECT_NEAR(h, k.h, 1e-4) << k.r << "," << k.g << "," << k.b;
        EXPECT_NEAR(c, k.c, 1e-6);
        EXPECT_NEAR(l, k.l, 1e-7);
    }
    // Magenta is checked again with exact equality: the near checks above allow small errors,
    // while this one requires the exact values.
    float h, c, l;
    tintset_v1::rgb2hcl(1.0f, 0.0f, 1.0f, h, c, l);
    EXPECT_EQ(h, 300.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(l, 0.5f);
}

TEST(ColorMaths, Rgb2HclAgreesWithDoublePrecisionOnAGrid)
{
    // 25 levels per channel, from 0/24 to 24/24, give 15625 colours.
    constexpr int steps = 24;
    for (int ri = 0; ri <= steps; ++ri)
        for (int gi = 0; gi <= steps; ++gi)
            for (int bi = 0; bi <= steps; ++bi) {
                const float r = ri / float(steps), g = gi / float(steps), b = bi / float(steps);
                float h, c, l;
                tintset_v1::rgb2hcl(r, g, b, h, c, l);
                const hsl_d want = reference_rgb2hsl(r, g, b);
                ASSERT_NEAR(l, want.l, 1e-6);
                ASSERT_NEAR(c, want.s, 2e-5) << r << "," << g << "," << b;
                ASSERT_GE(h, 0.0f);
                ASSERT_LE(h, 360.0f);
                // Greys have no defined hue, so the hue is compared only when the reference
                // saturation is positive.
                if (want.s > 0) {
                    ASSERT_LT(hue_gap(h, want.h), 2e-3) << r << "," << g << "," << b;
                }
            }
}

TEST(ColorMaths, Hcl2RgbAgreesWithDoublePrecisionOnAGrid)
{
    // 120 hues in steps of 3 degrees, times 21 saturations and 21 lightnesses, give 52920 points.
    for (int hi = 0; hi < 360; hi += 3)
        for (int si = 0; si <= 20; ++si)
            for (int li = 0; li <= 20; ++li) {
                const float h = float(hi), s = si / 20.0f, l = li / 20.0f;
                float rgb[3];
                tintset_v1::hcl2rgb(h, s, l, rgb[0], rgb[1], rgb[2]);
                double want[3];
                reference_hsl2rgb(h, s, l, want);
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(rgb[k], std::clamp(want[k], 0.0, 1.0), 2e-6) << h << "," << s << "," << l;
            }
}

TEST(ColorMaths, Hcl2RgbGreyAndRangeOfResults)
{
    float r, g, b;
    tintset_v1::hcl2rgb(123.0f, 0.0f, 0.37f, r, g, b);
    EXPECT_EQ(r, 0.37f);
    EXPECT_EQ(g, 0.37f);
    EXPECT_EQ(b, 0.37f);

    // Inputs lie well outside the usual ranges: hues below −360 and above 720, and saturation and
    // lightness from −0.5 to 1.5. Every result must still lie in [0, 1].
    std::mt19937 gen(2);
    std::uniform_real_distribution<float> hue(-400.0f, 760.0f), any(-0.5f, 1.5f);
    for (int n = 0; n < 20000; ++n) {
        tintset_v1::hcl2rgb(hue(gen), any(gen), any(gen), r, g, b);
        ASSERT_TRUE(r >= 0.0f && r <= 1.0f && g >= 0.0f && g <= 1.0f && b >= 0.0f && b <= 1.0f);
    }
}

TEST(ColorMaths, RoundTripStaysClose)
{
    std::mt19937 gen(8);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 50000; ++n) {
        const float r = unit(gen), g = unit(gen), b = unit(gen);
        float h, c, l, r2, g2, b2;
        tintset_v1::rgb2hcl(r, g, b, h, c, l);
        tintset_v1::hcl2rgb(h, c, l, r2, g2, b2);
        ASSERT_NEAR(r2, r, 2e-6);
        ASSERT_NEAR(g2, g, 2e-6);
        ASSERT_NEAR(b2, b, 2e-6);
    }
}

TEST(ColorMaths, FloatEqualIsAbsoluteNearZeroAndRelativeBeyond)
{
    // The cases bound the tolerance from both sides. Near zero a gap of 1e-5 passes and 2e-5
    // fails; at 100 a gap of 0.0009 passes and 0.002 fails; at 360 a gap of 0.0035 passes and
    // 0.004 fails. So the allowed gap grows with magnitude.
    struct pair_case {
        float a, b;
        bool equal;
    } cases[] = {
        {0.0f, 0.0f, true},           {0.0f, 1e-5f, true},          {0.0f, 2e-5f, false},
        {-4e-6f, 5e-6f, true},        {100.0f, 100.0009f, true},    {100.0f, 100.002f, false},
        {360.0f, 360.0035f, true},    {360.0f, 360.004f, false},    {55.0f, 55.0f, true},
        {-200.0f, -200.0019f, true},  {1.0f, -1.0f, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tintset_v1::floatEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        // The reversed order must give the same answer, so the rule is symmetric.
        EXPECT_EQ(tintset_v1::floatEqual(c.b, c.a), c.equal);
    }
}

} // namespace
} // namespace vx1
