#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/theme/hsl_reference.h"
#include "tests/theme/theme_test_support.h"
#include "theme/tintset.h"

namespace vx1 {
namespace {

using test::table_t;

using test::hsl_d;
using test::hue_offset;

hsl_d to_hsl(double r, double g, double b)
{
    return test::reference_rgb2hsl(r, g, b);
}

// A table near the identity, as anchor blending leaves it.
table_t graded_table(std::uint32_t seed, float spread)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> off(-spread, spread);
    table_t t(lut_init::identity);
    for (auto& c : t.cells)
        c = {1.0f, std::clamp(c.r + off(gen), 0.0f, 1.0f), std::clamp(c.g + off(gen), 0.0f, 1.0f),
             std::clamp(c.b + off(gen), 0.0f, 1.0f)};
    return t;
}

struct factors {
    float hue, chroma, luminance;
};

void PrintTo(const factors& f, std::ostream* os)
{
    *os << "hue " << f.hue << ", chroma " << f.chroma << ", luminance " << f.luminance;
}

class ThemeModifiers : public ::testing::TestWithParam<factors> {};

// The whole modifier step recomputed in double precision from textbook HSL.
TEST_P(ThemeModifiers, MatchTheDoublePrecisionModel)
{
    const factors f = GetParam();
    const table_t start = graded_table(99, 0.08f);
    const table_t identity(lut_init::identity);
    table_t t = start;
    tintset_v1().apply_theme_modifiers(t, f.hue, f.chroma, f.luminance);

    int compared = 0;
    for (std::size_t i = 0; i < table_t::cell_count; ++i) {
        const tColorARGB& c = start.cells[i];
        const tColorARGB& id = identity.cells[i];
        const hsl_d h1 = to_hsl(c.r, c.g, c.b), h0 = to_hsl(id.r, id.g, id.b);
        const double d = hue_offset(h0.h, h1.h);
        // Skip cells whose hue is undefined or whose two ways round are a tie.
        if (h1.s < 1e-2 || h0.s < 1e-2 || std::fabs(std::fabs(d) - 180.0) < 0.5)
            continue;
        const hsl_d want_hsl{std::fmod(h0.h + d * f.hue + 720.0, 360.0),
                             std::clamp((h1.s - h0.s) * f.chroma + h0.s, 0.0, 1.0),
                             std::clamp((h1.l - h0.l) * f.luminance + h0.l, 0.0, 1.0)};
        double want[3];
        test::reference_hsl2rgb(want_hsl.h, want_hsl.s, want_hsl.l, want);
        ASSERT_NEAR(t.cells[i].r, want[0], 2e-4) << i;
        ASSERT_NEAR(t.cells[i].g, want[1], 2e-4) << i;
        ASSERT_NEAR(t.cells[i].b, want[2], 2e-4) << i;
        ASSERT_EQ(t.cells[i].a, c.a);
        ++compared;
    }
    EXPECT_GT(compared, 25000);
}

INSTANTIATE_TEST_SUITE_P(Factors, ThemeModifiers,
                         ::testing::Values(factors{1.0f, 1.0f, 1.0f}, factors{0.0f, 0.0f, 0.0f},
                                           factors{2.0f, 2.0f, 2.0f}, factors{1.2f, 0.8f, 1.1f},
                                           factors{0.5f, 1.5f, 0.25f}));

TEST(ThemeModifiersExtremes, ZeroFactorsRestoreTheIdentityComponent)
{
    const table_t start = graded_table(5, 0.2f);
    const table_t identity(lut_init::identity);
    struct component_case {
        factors f;
        int component; // 0 hue, 1 saturation, 2 lightness
    } cases[] = {{{0.0f, 1.0f, 1.0f}, 0}, {{1.0f, 0.0f, 1.0f}, 1}, {{1.0f, 1.0f, 0.0f}, 2}};
    for (const auto& c : cases) {
        table_t t = start;
        tintset_v1().apply_theme_modifiers(t, c.f.hue, c.f.chroma, c.f.luminance);
        for (std::size_t i = 0; i < table_t::cell_count; ++i) {
            const hsl_d got = to_hsl(t.cells[i].r, t.cells[i].g, t.cells[i].b);
            const hsl_d id = to_hsl(identity.cells[i].r, identity.cells[i].g, identity.cells[i].b);
            // Black and white have no saturation or hue to compare.
            if (got.l < 0.02 || got.l > 0.98)
                continue;
            if (c.component == 1) {
                ASSERT_NEAR(got.s, id.s, 1e-4) << i;
            } else if (c.component == 2) {
                ASSERT_NEAR(got.l, id.l, 1e-5) << i;
            } else if (id.s > 0.05 && got.s > 0.05) {
                ASSERT_LT(std::fabs(hue_offset(got.h, id.h)), 0.05) << i;
            }
        }
    }
}

TEST(ThemeModifiersExtremes, HueMovesBackwardAlongTheShorterWay)
{
    // Identity cell (31, 0, 0) is red (hue 0); make it hue 300 at the same
    // saturation and lightness. Half the change takes it to 330, not 150.
    const std::size_t i = table_t::index_of(31, 0, 0);
    table_t t(lut_init::identity);
    float h0, s0, l0;
    tintset_v1::rgb2hcl(t.cells[i].r, t.cells[i].g, t.cells[i].b, h0, s0, l0);
    ASSERT_EQ(h0, 0.0f);
    float r, g, b;
    tintset_v1::hcl2rgb(300.0f, s0, l0, r, g, b);
    t.cells[i] = {1.0f, r, g, b};
    tintset_v1().apply_theme_modifiers(t, 0.5f, 1.0f, 1.0f);
    float h, s, l;
    tintset_v1::rgb2hcl(t.cells[i].r, t.cells[i].g, t.cells[i].b, h, s, l);
    EXPECT_NEAR(h, 330.0f, 1e-3);
    EXPECT_NEAR(s, s0, 1e-5);
    EXPECT_NEAR(l, l0, 1e-5);
}

// An unchanged table has no hue change to scale, whatever the factor. Hues
// next to 0 degrees are the test: there (h + 360) rounds away the hue, and a
// near-360 turn scaled by the factor would swing the cell round the wheel.
TEST(ThemeModifiersExtremes, AnUnchangedTableStaysUnchangedAtEveryHueFactor)
{
    const table_t identity(lut_init::identity);
    for (float hue : {0.0f, 0.5f, 1.5f, 2.0f}) {
        table_t t = identity;
        tintset_v1().apply_theme_modifiers(t, hue, 1.0f, 1.0f);
        for (std::size_t i = 0; i < table_t::cell_count; ++i) {
            ASSERT_NEAR(t.cells[i].r, identity.cells[i].r, 1e-5) << "hue " << hue << ", cell " << i;
            ASSERT_NEAR(t.cells[i].g, identity.cells[i].g, 1e-5) << "hue " << hue << ", cell " << i;
            ASSERT_NEAR(t.cells[i].b, identity.cells[i].b, 1e-5) << "hue " << hue << ", cell " << i;
        }
    }
}

TEST(ThemeModifiersExtremes, ApplyingTwiceCompounds)
{
    tintset_v1 theme;
    theme.add_anchor_lut(test::offset_table(0.1f, 0.0f, -0.05f), 0.0f);
    theme.add_anchor_lut(test::offset_table(-0.05f, 0.1f, 0.0f), 180.0f);
    table_t once(lut_init::identity);
    theme.apply_theme(once, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f);
    table_t twice = once;
    theme.apply_theme(twice, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f);
    const std::size_t i = table_t::index_of(10, 10, 20);
    EXPECT_NEAR(twice.cells[i].r - table_t(lut_init::identity).cells[i].r, 0.1, 2e-3);
    EXPECT_NEAR(once.cells[i].r - table_t(lut_init::identity).cells[i].r, 0.05, 2e-3);
}

} // namespace
} // namespace vx1

namespace vx1 {
namespace {

// The modifier step in its written single-precision order with the library
// fmod, cell by cell: the table must match it bit for bit.
TEST(ThemeModifiersExact, MatchTheWrittenSinglePrecisionOrderBitForBit)
{
    const table_t start = graded_table(123, 0.3f);
    const table_t identity(lut_init::identity);
    const factors cases[] = {{1.2f, 0.8f, 1.1f}, {2.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 2.0f}, {0.35f, 1.9f, 0.6f}};
    for (const factors& f : cases) {
        table_t t = start;
        tintset_v1().apply_theme_modifiers(t, f.hue, f.chroma, f.luminance);
        for (std::size_t i = 0; i < table_t::cell_count; ++i) {
            const tColorARGB& c = start.cells[i];
            const tColorARGB& id = identity.cells[i];
            float h1, s1, l1, h0, s0, l0;
            tintset_v1::rgb2hcl(c.r, c.g, c.b, h1, s1, l1);
            tintset_v1::rgb2hcl(id.r, id.g, id.b, h0, s0, l0);
            const float s = clamp((s1 - s0) * f.chroma + s0, 0.0f, 1.0f);
            const float l = clamp((l1 - l0) * f.luminance + l0, 0.0f, 1.0f);
            const float df = std::fmod((h1 + 360.0f) - h0, 360.0f);
            const float db = std::fmod((h0 + 360.0f) - h1, 360.0f);
            // Both ways round past half the wheel: the hues coincide up to
            // the rounding of the +360 offset, and the hue stays.
            float h = h1;
            if (df <= 180.0f || db <= 180.0f)
                h = db < df ? std::fmod((h0 + 360.0f) - db * f.hue, 360.0f)
                            : std::fmod(df * f.hue + (h0 + 360.0f), 360.0f);
            tColorARGB want{c.a, 0, 0, 0};
            tintset_v1::hcl2rgb(h, s, l, want.r, want.g, want.b);
            ASSERT_EQ(t.cells[i], want) << i;
        }
    }
}

} // namespace
} // namespace vx1
