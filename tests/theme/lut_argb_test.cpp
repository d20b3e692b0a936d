/*
 * Tests the 32 x 32 x 32 ARGB table: how each lut_init kind fills it, trilinear lookup against a
 * double-precision reference and against its own single-precision order bit for bit, edges, NaN,
 * agreement between the fast and portable lookups, and two ways of mixing one table into another.
 * blend_lut adds the weighted difference between the other table and a reference built by
 * division, {1, r/31, g/31, b/31}, then optionally clamps. apply_lut moves each cell towards the
 * other table's lookup of that cell. Random tables come from test::random_table with fixed seeds.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/theme/theme_test_support.h"
#include "theme/lut_argb.h"

namespace vx1 {
namespace {

using test::table_t;

// Trilinear interpolation written out in double precision, for comparison.
tColorARGB reference_lookup(const table_t& t, const tColorARGB& in)
{
    // Maps one component onto the grid: v × 31 clamped to [0, 31], the lower index by floor, the
    // upper index capped at 31, and the fraction between them. At v = 1 both indices are 31 and
    // the fraction is 0, so the last cell is read whole. At v = 0.5, x = 15.5 gives cells 15 and
    // 16 with fraction 0.5.
    auto axis = [](float v, std::size_t& lo, std::size_t& hi, double& f) {
        double x = std::clamp(static_cast<double>(v) * 31.0, 0.0, 31.0);
        lo = static_cast<std::size_t>(std::floor(x));
        hi = std::min<std::size_t>(lo + 1, 31);
        f = x - static_cast<double>(lo);
    };
    std::size_t r[2], g[2], b[2];
    double fr, fg, fb;
    axis(in.r, r[0], r[1], fr);
    axis(in.g, g[0], g[1], fg);
    axis(in.b, b[0], b[1], fb);
    double out[3] = {0, 0, 0};
    // Weights the eight surrounding cells by the product of the per-axis fractions. The eight
    // weights sum to 1; for example, all fractions at 0.5 give each corner 0.125.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                const double w = (i ? fr : 1 - fr) * (j ? fg : 1 - fg) * (k ? fb : 1 - fb);
                const tColorARGB& c = t.cells[table_t::index_of(r[i], g[j], b[k])];
                out[0] += w * c.r;
                out[1] += w * c.g;
                out[2] += w * c.b;
            }
    // Alpha passes through untouched; only red, green and blue come from the table.
    return {in.a, static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

TEST(LutArgbIdentity, ValuesComeFromTheRunningSingleSum)
{
    // Independent single-step form of the 16-bit running sum.
    float sum = 0.0f;
    float expected[32];
    // Builds the 32 expected values by adding the same float step each time and scaling the
    // running sum by a fixed factor, so the test reproduces the table's own rounding rather than
    // k/31.
    for (int k = 0; k < 32; ++k) {
        expected[k] = sum * 1.52590219e-05f;
        sum += 2114.0322f;
    }
    // Pins the step to the float nearest 65535 / 31.
    EXPECT_EQ(2114.0322f, static_cast<float>(65535.0 / 31.0));

    const table_t t(lut_init::identity);
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 32; ++g)
            for (int b = 0; b < 32; ++b) {
                const tColorARGB c = t.cells[table_t::index_of(r, g, b)];
                ASSERT_EQ(c, (tColorARGB{1.0f, expected[r], expected[g], expected[b]})) << r << "," << g << "," << b;
            }
    // cells[1] is the first step along blue, so blue varies fastest in the cell order.
    const tColorARGB& first = t.cells[1];
    EXPECT_EQ(first.b, 0.0322580636f);
    EXPECT_EQ(t.cells[table_t::index_of(0, 0, 16)].b, 0.516128898f);
    EXPECT_EQ(t.cells[table_t::index_of(0, 0, 30)].b, 0.967741609f);
    // The top cell stays just under 1 in all three channels.
    EXPECT_EQ(t.cells[table_t::index_of(31, 31, 31)], (tColorARGB{1.0f, 0.999999642f, 0.999999642f, 0.999999642f}));
    // Bounds the drift from k/31 to at most 1e-7 above and 4e-7 below; the blend tests further
    // down rely on this 4e-7 gap.
    for (int k = 0; k < 32; ++k) {
        EXPECT_LE(expected[k], k / 31.0f + 1e-7f);
        EXPECT_GE(expected[k], k / 31.0 - 4e-7);
    }
}

TEST(LutArgbIdentity, OtherKindsFillAsNamed)
{
    // An unknown kind, here 7, leaves every component at 0, alpha included, while black and white
    // keep alpha at 1. Every 997th cell is sampled.
    const table_t black(lut_init::black), white(lut_init::white), other(static_cast<lut_init>(7));
    for (std::size_t i = 0; i < table_t::cell_count; i += 997) {
        EXPECT_EQ(black.cells[i], (tColorARGB{1, 0, 0, 0}));
        EXPECT_EQ(white.cells[i], (tColorARGB{1, 1, 1, 1}));
        EXPECT_EQ(other.cells[i], (tColorARGB{0, 0, 0, 0}));
    }
    EXPECT_EQ(black.cells.size(), 32768u);

    // set_identity must overwrite a filled table with exactly what the identity constructor gives.
    table_t t(lut_init::white);
    t.set_identity();
    EXPECT_EQ(t.cells, table_t(lut_init::identity).cells);
}

TEST(LutArgbLookup, IdentityPassesColourAndAlphaThrough)
{
    const table_t t(lut_init::identity);
    // Components are given in the order alpha, red, green, blue; alpha 0.3 comes back bit for bit.
    const tColorARGB out = t.lookup({0.3f, 0.5f, 0.25f, 1.0f});
    EXPECT_EQ(out.a, 0.3f);
    EXPECT_NEAR(out.r, 0.5f, 1e-6);
    EXPECT_NEAR(out.g, 0.25f, 1e-6);
    EXPECT_NEAR(out.b, 1.0f, 1e-6);
}

TEST(LutArgbLookup, MatchesDoublePrecisionTrilinearOnRandomTables)
{
    const auto t = test::random_table(11);
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> in(-0.1f, 1.1f);
    for (int n = 0; n < 20000; ++n) {
        const tColorARGB c{in(gen), in(gen), in(gen), in(gen)};
        const tColorARGB got = t->lookup(c);
        const tColorARGB want = reference_lookup(*t, c);
        ASSERT_EQ(got.a, c.a);
        ASSERT_NEAR(got.r, want.r, 2e-6);
        ASSERT_NEAR(got.g, want.g, 2e-6);
        ASSERT_NEAR(got.b, want.b, 2e-6);
    }
}

// The lookup in its written single-precision order: lerps as
// (upper − lower) × t + lower, red first, then green, then blue.
TEST(LutArgbLookup, MatchesTheWrittenSinglePrecisionOrderBitForBit)
{
    const auto t = test::random_table(12);
    auto cell = [&](int r, int g, int b) { return t->cells[(r * 32 + g) * 32 + b]; };
    auto lerp = [](float lo, float hi, float f) { return (hi - lo) * f + lo; };
    std::mt19937 gen(6);
    std::uniform_real_distribution<float> in(-0.05f, 1.05f);
    for (int n = 0; n < 20000; ++n) {
        const tColorARGB c{1.0f, in(gen), in(gen), in(gen)};
        float x = c.r * 31.0f, y = c.g * 31.0f, z = c.b * 31.0f;
        // Clamps each scaled component to [0, 31] before truncating, so an index never leaves the
        // table and the fraction stays in [0, 1).
        x = x < 0.0f ? 0.0f : (x > 31.0f ? 31.0f : x);
        y = y < 0.0f ? 0.0f : (y > 31.0f ? 31.0f : y);
        z = z < 0.0f ? 0.0f : (z > 31.0f ? 31.0f : z);
        const int r0 = int(x), g0 = int(y), b0 = int(z);
        // The upper index is capped at 31, so at a component of 1 both neighbours are cell 31 and
        // the fraction is 0.
        const int r1 = std::min(r0 + 1, 31), g1 = std::min(g0 + 1, 31), b1 = std::min(b0 + 1, 31);
        const float fr = x - float(r0), fg = y - float(g0), fb = z - float(b0);
        float want[3];
        for (int k = 0; k < 3; ++k) {
            auto ch = [k](const tColorARGB& v) { return k == 0 ? v.r : k == 1 ? v.g : v.b; };
            const float c00 = lerp(ch(cell(r0, g0, b0)), ch(cell(r1, g0, b0)), fr);
            const float c10 = lerp(ch(cell(r0, g1, b0)), ch(cell(r1, g1, b0)), fr);
            const float c01 = lerp(ch(cell(r0, g0, b1)), ch(cell(r1, g0, b1)), fr);
            const float c11 = lerp(ch(cell(r0, g1, b1)), ch(cell(r1, g1, b1)), fr);
            // Red is interpolated first across four edges, then green, then blue. A different
            // order can round differently, and the ASSERT_EQ below allows no difference at all.
            want[k] = lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb);
        }
        ASSERT_EQ(t->lookup(c), (tColorARGB{1.0f, want[0], want[1], want[2]}));
    }
}

TEST(LutArgbLookup, OutOfRangeComponentsUseTheEdgeCells)
{
    const auto t = test::random_table(3);
    const auto& cells = t->cells;
    // Each case names the single cell the lookup must return. Components at or beyond the range
    // clamp to index 0 or 31 with fraction 0, so nothing is blended: 1.0000001 and 7 both land on
    // 31, and −1e-9 lands on 0.
    struct edge_case {
        float r, g, b;
        std::size_t cell;
    } cases[] = {
        {-0.5f, -2.0f, -1e-9f, table_t::index_of(0, 0, 0)},
        {1.0f, 1.0f, 1.0f, table_t::index_of(31, 31, 31)},
        {7.0f, 1.5f, 1.0000001f, table_t::index_of(31, 31, 31)},
        {-1.0f, 1.0f, 0.0f, table_t::index_of(0, 31, 0)},
        {2.0f, -3.0f, 1.0f, table_t::index_of(31, 0, 31)},
    };
    for (const auto& c : cases) {
        const tColorARGB out = t->lookup({0.7f, c.r, c.g, c.b});
        EXPECT_EQ(out, (tColorARGB{0.7f, cells[c.cell].r, cells[c.cell].g, cells[c.cell].b}))
            << c.r << " " << c.g << " " << c.b;
    }
}

TEST(LutArgbLookup, NaNComponentsStayInsideTheTable)
{
    const auto t = test::random_table(4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const tColorARGB out = t->lookup({1.0f, nan, nan, nan});
    // NaN counts as 0: the first cell.
    EXPECT_EQ(out, (tColorARGB{1.0f, t->cells[0].r, t->cells[0].g, t->cells[0].b}));
    // With red 1, green NaN and blue 0, green falls to index 0, so the result is exactly corner
    // (31, 0, 0).
    const tColorARGB mixed = t->lookup({1.0f, 1.0f, nan, 0.0f});
    const tColorARGB& corner = t->cells[table_t::index_of(31, 0, 0)];
    EXPECT_EQ(mixed, (tColorARGB{1.0f, corner.r, corner.g, corner.b}));
}

// The per-pixel lookup (SSE2 on x86-64) against the one-component-at-a-time
// form, compared as bits so that NaN and the sign of zero count too.
TEST(LutArgbLookup, FastFormGivesTheBitsOfThePortableForm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Values where truncation and the upper-index limit change: every grid
    // point k / 31 and its neighbours one step apart, the clamp edges and
    // values that are not numbers.
    std::vector<float> special = {0.0f, -0.0f, 1.0f, -1.0f, nan, -nan, inf, -inf, tiny, -tiny, 1e30f, -1e30f,
                                  0.5f, 0.99999994f, 1.0000001f, std::numeric_limits<float>::max()};
    // Adds each grid point k/31 with its float neighbours on either side, 96 values, to the 16
    // fixed ones, giving 112 specials.
    for (int k = 0; k <= 31; ++k) {
        const float g = static_cast<float>(k) / 31.0f;
        special.insert(special.end(), {g, std::nextafter(g, -1.0f), std::nextafter(g, 2.0f)});
    }
    // Compares raw bit patterns, so NaN matches a NaN with the same bits and −0 differs from +0;
    // == would treat both cases differently.
    auto bits = [](const tColorARGB& c) {
        return std::array<std::uint32_t, 4>{std::bit_cast<std::uint32_t>(c.a), std::bit_cast<std::uint32_t>(c.r),
                                            std::bit_cast<std::uint32_t>(c.g), std::bit_cast<std::uint32_t>(c.b)};
    };
    // Tables are filled in [0, 1], [−2, 3] and [−1e6, 1e6]. The last two hold values far outside
    // [0, 1], so the interpolation multiplies large numbers.
    struct table_case {
        std::uint32_t seed;
        float lo, hi;
    } tables[] = {{51, 0.0f, 1.0f}, {52, -2.0f, 3.0f}, {53, -1e6f, 1e6f}};
    for (const auto& tc : tables) {
        const auto t = test::random_table(tc.seed, tc.lo, tc.hi);
        std::mt19937 gen(tc.seed);
        std::uniform_real_distribution<float> wide(-0.25f, 1.25f);
        std::uniform_int_distribution<std::size_t> pick(0, special.size() - 1);
        std::uniform_int_distribution<int> kind(0, 3);
        // About one component in four (when kind draws 0 out of 0–3) comes from the special list;
        // the rest are uniform in [−0.25, 1.25].
        auto component = [&] { return kind(gen) == 0 ? special[pick(gen)] : wide(gen); };
        for (int n = 0; n < 200000; ++n) {
            const tColorARGB in{component(), component(), component(), component()};
            ASSERT_EQ(bits(t->lookup(in)), bits(t->lookup_portable(in)))
                << "seed " << tc.seed << ": " << in.a << " " << in.r << " " << in.g << " " << in.b;
        }
        // Then every combination of three specials is tried, 112³ = 1,404,928 per table, with
        // green reused as alpha.
        for (float r : special)
            for (float g : special)
                for (float b : special) {
                    const tColorARGB in{g, r, g, b};
                    ASSERT_EQ(bits(t->lookup(in)), bits(t->lookup_portable(in)))
                        << "seed " << tc.seed << ": " << r << " " << g << " " << b;
                }
    }
}

TEST(LutArgbBlend, AddsTheWeightedDifferenceFromTheDivisionReference)
{
    const auto start = test::random_table(21, 0.2f, 0.8f);
    const auto other = test::random_table(22);
    // Weights outside [0, 1], −0.5 and 2, are allowed and extrapolate along the same difference.
    const float weights[] = {0.0f, 0.25f, 1.0f, -0.5f, 2.0f};
    for (float w : weights) {
        for (bool clamped : {true, false}) {
            table_t t = *start;
            t.blend_lut(*other, w, clamped);
            for (std::size_t r = 0; r < 32; r += 5)
                for (std::size_t g = 0; g < 32; g += 3)
                    for (std::size_t b = 0; b < 32; ++b) {
                        const std::size_t i = table_t::index_of(r, g, b);
                        const double ref[4] = {1.0, r / 31.0, g / 31.0, b / 31.0};
                        const tColorARGB& s = start->cells[i];
                        const tColorARGB& o = other->cells[i];
                        // The expected cell is start plus w times the other table's departure from
                        // the divided reference. For example, at r = 31, a red of 0.9 in other and
                        // 0.5 in start with w = 0.25 gives 0.5 + (0.9 − 1) × 0.25 = 0.475.
                        double want[4] = {s.a + (o.a - ref[0]) * w, s.r + (o.r - ref[1]) * w,
                                          s.g + (o.g - ref[2]) * w, s.b + (o.b - ref[3]) * w};
                        if (clamped)
                            for (double& v : want)
                                v = std::clamp(v, 0.0, 1.0);
                        const tColorARGB& c = t.cells[i];
                        ASSERT_NEAR(c.a, want[0], 1e-6);
                        ASSERT_NEAR(c.r, want[1], 1e-6) << w;
                        ASSERT_NEAR(c.g, want[2], 1e-6);
                        ASSERT_NEAR(c.b, want[3], 1e-6);
                    }
        }
    }
}

// The blend written out in single precision, reference {1, r/31, g/31, b/31}
// by division, clamping each component when asked.
tColorARGB blend_cell(const tColorARGB& s, const tColorARGB& o, std::size_t r, std::size_t g, std::size_t b,
                      float w, bool clamped)
{
    const float ref[4] = {1.0f, static_cast<float>(r) / 31.0f, static_cast<float>(g) / 31.0f,
                          static_cast<float>(b) / 31.0f};
    const float so[4][2] = {{s.a, o.a}, {s.r, o.r}, {s.g, o.g}, {s.b, o.b}};
    float out[4];
    for (int k = 0; k < 4; ++k) {
        // Difference times weight, then added to start: the table's blend must round in this same
        // order, since the ASSERT_EQ below compares exactly.
        const float d = (so[k][1] - ref[k]) * w;
        out[k] = so[k][0] + d;
        if (clamped)
            out[k] = out[k] > 0.0f ? (1.0f < out[k] ? 1.0f : out[k]) : 0.0f;
    }
    return {out[0], out[1], out[2], out[3]};
}

TEST(LutArgbBlend, EveryCellIsExactlyTheSinglePrecisionBlendFromTheQuotientReference)
{
    const table_t identity(lut_init::identity);
    struct {
        table_t start, other;
        float weight;
        bool clamped;
    } const cases[] = {
        // Blending the identity into itself leaves exactly the gap between
        // the running-sum values and r/31, which a reference made of the
        // identity values would not show.
        {identity, identity, 1.0f, false},
        {identity, identity, 0.8f, true},
        {*test::random_table(23, 0.2f, 0.8f), *test::random_table(24, -0.5f, 1.5f), 0.37f, false},
        {*test::random_table(23, 0.2f, 0.8f), *test::random_table(24, -0.5f, 1.5f), 0.37f, true},
    };
    for (const auto& c : cases) {
        table_t t = c.start;
        t.blend_lut(c.other, c.weight, c.clamped);
        for (std::size_t r = 0; r < 32; ++r)
            for (std::size_t g = 0; g < 32; ++g)
                for (std::size_t b = 0; b < 32; ++b) {
                    const std::size_t i = table_t::index_of(r, g, b);
                    const tColorARGB want =
                        blend_cell(c.start.cells[i], c.other.cells[i], r, g, b, c.weight, c.clamped);
                    // Exact equality per cell, so the blend must form its reference by division
                    // and round in the order of blend_cell.
                    ASSERT_EQ(t.cells[i], want) << r << " " << g << " " << b << " weight " << c.weight;
                }
    }
    table_t gap = identity;
    gap.blend_lut(identity, 1.0f, false);
    // At the top cell, the identity value 0.999999642 sits below 1 by its running-sum gap.
    // Blending it into itself with weight 1 therefore subtracts that gap once more instead of
    // leaving the cell unchanged.
    EXPECT_EQ(gap.cells[table_t::index_of(31, 31, 31)].r, 0.999999642f + (0.999999642f - 1.0f));
    EXPECT_NE(gap.cells[table_t::index_of(31, 31, 31)].r, identity.cells[table_t::index_of(31, 31, 31)].r);
}

TEST(LutArgbBlend, WeightZeroOnlyClampsAndIdentityMovesCellsByTheReferenceGap)
{
    table_t t(lut_init::identity);
    t.cells[5] = {1.5f, -0.25f, 2.0f, 0.5f};
    // Weight 0 adds nothing, but clamping still pulls 1.5 down to 1, −0.25 up to 0 and 2 down to
    // 1.
    t.blend_lut(table_t(lut_init::black), 0.0f, true);
    EXPECT_EQ(t.cells[5], (tColorARGB{1.0f, 0.0f, 1.0f, 0.5f}));

    const float w = 0.8f;
    table_t blended(lut_init::identity);
    blended.blend_lut(table_t(lut_init::identity), w, true);
    const table_t identity(lut_init::identity);
    for (std::size_t i = 0; i < table_t::cell_count; ++i) {
        // Each identity value differs from k/31 by at most 4e-7, so with w = 0.8 a cell moves by
        // at most 3.2e-7.
        ASSERT_NEAR(blended.cells[i].r, identity.cells[i].r, 4e-7 * w + 1e-9);
        ASSERT_NEAR(blended.cells[i].b, identity.cells[i].b, 4e-7 * w + 1e-9);
        ASSERT_LE(blended.cells[i].b, 1.0f);
    }
}

TEST(LutArgbApply, WeightZeroKeepsCellsAndIdentityBarelyMovesThem)
{
    const auto start = test::random_table(31);
    table_t t = *start;
    // Weight 0 must leave every cell bit for bit, not just nearly.
    t.apply_lut(*test::random_table(32), 0.0f);
    EXPECT_EQ(t.cells, start->cells);

    // Mapping through the identity table moves a cell only by the identity's rounding and
    // interpolation error, within 1.5e-6, and leaves alpha unchanged.
    t.apply_lut(table_t(lut_init::identity), 1.0f);
    for (std::size_t i = 0; i < table_t::cell_count; ++i) {
        ASSERT_NEAR(t.cells[i].r, start->cells[i].r, 1.5e-6);
        ASSERT_NEAR(t.cells[i].g, start->cells[i].g, 1.5e-6);
        ASSERT_NEAR(t.cells[i].b, start->cells[i].b, 1.5e-6);
        ASSERT_EQ(t.cells[i].a, start->cells[i].a);
    }
}

TEST(LutArgbApply, MixesTheLookupByWeightAndMayReadItself)
{
    const auto start = test::random_table(41);
    const auto other = test::random_table(42);
    table_t t = *start;
    t.apply_lut(*other, 0.3f);
    for (std::size_t i = 0; i < table_t::cell_count; i += 7) {
        const tColorARGB& c = start->cells[i];
        const tColorARGB l = reference_lookup(*other, c);
        // Expected value: start plus 0.3 times the gap between the other table's trilinear lookup
        // of that cell and the cell itself.
        ASSERT_NEAR(t.cells[i].r, c.r + (l.r - c.r) * 0.3, 2e-6);
        ASSERT_NEAR(t.cells[i].b, c.b + (l.b - c.b) * 0.3, 2e-6);
        ASSERT_EQ(t.cells[i].a, c.a);
    }

    // Mapping a table through itself reads only the unchanged cells.
    table_t self = *start;
    self.apply_lut(self, 1.0f);
    // A separate, untouched copy as the source gives the result that the self-mapped table must
    // match bit for bit.
    table_t via_copy = *start;
    const table_t copy = *start;
    via_copy.apply_lut(copy, 1.0f);
    EXPECT_EQ(self.cells, via_copy.cells);
}

} // namespace
} // namespace vx1
