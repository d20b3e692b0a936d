/*
 * Checks how tintset_v1 turns anchor tables placed at hue angles into a graded table. Themes of
 * offset tables are built so that each anchor's blend weight can be read back from one cell, then
 * compared against angular-distance cases. Further tests pin the order and clamping of the two
 * neighbour blends, the neighbour and exact-fit searches, and the two-degree spacing rule. They
 * also cover when apply_theme leaves a table alone, that post-processing is applied last, and the
 * header fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/theme/theme_test_support.h"
#include "theme/tintset.h"

namespace vx1 {
namespace {

using test::table_t;

// The sample cell (16, 16, 16) of a table blended from identity: each anchor
// i carries an offset only in a channel of its own, so that its weight can be
// read back from the cell.
struct weighed {
    // Weight of anchor k, read from channel k (red, green, blue).
    double weights[3];
};

// With weights up to 1, an offset of 0.3 keeps the probe cell (16, 16, 16), near the middle,
// inside [0, 1], so the clamp cannot hide a weight.
constexpr float probe_offset = 0.3f;

// Only the first three anchors get probe_offset, each in its own channel; any further anchor has a
// zero offset, so its weight cannot be read.
tintset_v1 theme_with(const std::vector<float>& angles)
{
    tintset_v1 t("test", 1, 7);
    for (std::size_t i = 0; i < angles.size(); ++i)
        t.add_anchor_lut(test::offset_table(i == 0 ? probe_offset : 0.0f, i == 1 ? probe_offset : 0.0f,
                                            i == 2 ? probe_offset : 0.0f),
                         angles[i]);
    return t;
}

// Runs only the anchor-blending step from identity and divides each channel's change by the
// offset: a red change of 0.2 reads as weight 0.2 / 0.3 = 2/3.
weighed weights_at(const tintset_v1& theme, float angle, float strength)
{
    table_t table(lut_init::identity);
    theme.apply_theme_luts(table, angle, strength);
    const std::size_t i = table_t::index_of(16, 16, 16);
    const table_t identity(lut_init::identity);
    return {{(table.cells[i].r - identity.cells[i].r) / probe_offset,
             (table.cells[i].g - identity.cells[i].g) / probe_offset,
             (table.cells[i].b - identity.cells[i].b) / probe_offset}};
}

struct weight_case {
    std::vector<float> angles;
    float angle;
    float strength;
    double expected[3];
};

// Lets gtest print a failing parameter readably instead of as raw bytes.
void PrintTo(const weight_case& c, std::ostream* os)
{
    *os << "anchors " << ::testing::PrintToString(c.angles) << " at " << c.angle << ", strength " << c.strength;
}

class ThemeWeights : public ::testing::TestWithParam<weight_case> {};

TEST_P(ThemeWeights, SplitByAngularDistance)
{
    const weight_case& c = GetParam();
    const tintset_v1 theme = theme_with(c.angles);
    // The cases use only consistent anchor sets; asserting that first makes a bad case fail here
    // rather than in the weights.
    ASSERT_TRUE(theme.is_self_consistent());
    const weighed got = weights_at(theme, c.angle, c.strength);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got.weights[k], c.expected[k], 2e-5) << "anchor " << k;
}

// Anchors 0 and 312 at angle 360: there is no exact fit, lower is 312, upper wraps to 0, and span
// is 48. That gives lower (48 − 48)/48 = 0 and upper (48 − 0)/48 = 1. Anchors 200, 100, 300 at
// angle 50 with strength 0.5: lower wraps to 300, upper is 100, and span is 160. That gives 300 a
// weight of 50/160 × 0.5 = 0.15625 and 100 a weight of 110/160 × 0.5 = 0.34375. The last case lies
// 4e-6 relative off 180, inside the exact-fit tolerance.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeWeights,
    ::testing::Values(
        // Between two anchors.
        weight_case{{0.0f, 90.0f}, 30.0f, 1.0f, {2.0 / 3.0, 1.0 / 3.0, 0.0}},
        weight_case{{0.0f, 90.0f}, 30.0f, 0.6f, {0.4, 0.2, 0.0}},
        // Across the 0/360 seam, either side of it.
        weight_case{{10.0f, 350.0f}, 5.0f, 1.0f, {0.75, 0.25, 0.0}},
        weight_case{{10.0f, 350.0f}, 355.0f, 1.0f, {0.25, 0.75, 0.0}},
        weight_case{{350.0f, 10.0f}, 0.0f, 1.0f, {0.5, 0.5, 0.0}},
        // 360 with anchors at 0 and 312: all of the 0° table.
        weight_case{{0.0f, 312.0f}, 360.0f, 1.0f, {1.0, 0.0, 0.0}},
        // Only the two neighbours take part; the order of adding does not matter.
        weight_case{{200.0f, 100.0f, 300.0f}, 150.0f, 1.0f, {0.5, 0.5, 0.0}},
        weight_case{{200.0f, 100.0f, 300.0f}, 320.0f, 1.0f, {0.0, 0.125, 0.875}},
        weight_case{{200.0f, 100.0f, 300.0f}, 50.0f, 0.5f, {0.0, 0.34375, 0.15625}},
        // An exact fit blends that anchor alone, with the strength as weight.
        weight_case{{0.0f, 90.0f, 180.0f}, 90.0f, 0.7f, {0.0, 0.7, 0.0}},
        weight_case{{0.0f, 90.0f, 180.0f}, 180.0f * (1.0f + 4e-6f), 1.0f, {0.0, 0.0, 1.0}}));

// One clamped blend of a cell, written out in single precision.
tColorARGB blended(const tColorARGB& c, const tColorARGB& other, const tColorARGB& reference, float w)
{
    // The same per-channel rule as the written blend, clamped on each call, so nesting two calls
    // fixes an order.
    auto one = [&](float v, float o, float ref) {
        const float x = v + (o - ref) * w;
        return x > 0.0f ? (1.0f < x ? 1.0f : x) : 0.0f;
    };
    return {one(c.a, other.a, reference.a), one(c.r, other.r, reference.r), one(c.g, other.g, reference.g),
            one(c.b, other.b, reference.b)};
}

// Anchors that push cells past 0 and 1 make the clamp after the first blend
// show: blending the lower neighbour first gives other cells than blending
// the upper one first.
TEST(ThemeNeighbourBlend, LowerNeighbourIsBlendedAndClampedFirst)
{
    // Colours in [−0.6, 1.6] push many blended values past 0 or 1, where clamping after the first
    // blend loses what the second blend would have taken back.
    const auto lower = test::random_table(31, -0.6f, 1.6f);
    const auto upper = test::random_table(32, -0.6f, 1.6f);
    struct {
        float lower_angle, upper_angle, angle;
    } const cases[] = {{0.0f, 90.0f, 30.0f}, {350.0f, 10.0f, 5.0f}, {100.0f, 300.0f, 180.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower_angle << " and " << c.upper_angle << " at " << c.angle);
        tintset_v1 theme("order", 1, 9);
        // Added upper first: the order of adding must not decide.
        theme.add_anchor_lut(upper, c.upper_angle);
        theme.add_anchor_lut(lower, c.lower_angle);
        const float strength = 0.9f;
        table_t table(lut_init::identity);
        theme.apply_theme_luts(table, c.angle, strength);

        // At angle 5 between 350 and 10, span 20 gives 350 the weight 0.25 × 0.9 and 10 the weight
        // 0.75 × 0.9.
        const float span = std::fmod((c.upper_angle + 360.0f) - c.lower_angle, 360.0f);
        const float w_lower = ((span - std::fmod((c.angle + 360.0f) - c.lower_angle, 360.0f)) / span) * strength;
        const float w_upper = ((span - std::fmod((c.upper_angle + 360.0f) - c.angle, 360.0f)) / span) * strength;
        const table_t identity(lut_init::identity);
        int order_shows = 0;
        for (std::size_t r = 0; r < 32; ++r)
            for (std::size_t g = 0; g < 32; ++g)
                for (std::size_t b = 0; b < 32; ++b) {
                    const std::size_t i = table_t::index_of(r, g, b);
                    const tColorARGB ref{1.0f, static_cast<float>(r) / 31.0f, static_cast<float>(g) / 31.0f,
                                         static_cast<float>(b) / 31.0f};
                    const tColorARGB& start = identity.cells[i];
                    const tColorARGB want =
                        blended(blended(start, lower->cells[i], ref, w_lower), upper->cells[i], ref, w_upper);
                    ASSERT_EQ(table.cells[i], want) << r << " " << g << " " << b;
                    // Counts cells where blending upper first would differ; more than 1000 shows
                    // these tables can tell the two orders apart.
                    order_shows +=
                        want != blended(blended(start, upper->cells[i], ref, w_upper), lower->cells[i], ref, w_lower);
                }
        EXPECT_GT(order_shows, 1000) << "the anchors must make the order matter";
    }
}

TEST(ThemeNeighbours, SearchWrapsAroundTheWheel)
{
    // Added out of order: index 0 is at 100, index 1 at 300, index 2 at 200.
    const tintset_v1 theme = theme_with({100.0f, 300.0f, 200.0f});
    struct neighbour_case {
        float angle, lower, upper;
    } cases[] = {
        {150.0f, 100.0f, 200.0f}, {250.0f, 200.0f, 300.0f}, {350.0f, 300.0f, 100.0f},
        {10.0f, 300.0f, 100.0f},  {200.0f, 100.0f, 300.0f}, // an anchor exactly at x is neither
    };
    for (const auto& c : cases) {
        // At 350 nothing lies above, so upper wraps to the smallest angle, 100. At 10 nothing lies
        // below, so lower wraps to the greatest, 300. At 200 the anchor there is skipped, giving
        // 100 and 300.
        const auto [lo, up] = theme.get_neighbor_luts_by_angle(c.angle);
        EXPECT_EQ(lo.angle, c.lower) << c.angle;
        EXPECT_EQ(up.angle, c.upper) << c.angle;
        EXPECT_TRUE(lo.lut && up.lut);
    }
}

TEST(ThemeNeighbours, TiesKeepTheEarlierAnchor)
{
    tintset_v1 theme;
    // Two distinct tables at angle 50, so the returned pointer shows which anchor won.
    auto first = test::offset_table(0, 0, 0), second = test::offset_table(0, 0, 0);
    theme.add_anchor_lut(first, 50.0f);
    theme.add_anchor_lut(second, 50.0f);
    theme.add_anchor_lut(test::offset_table(0, 0, 0), 150.0f);
    // The lower neighbour at 100, the upper neighbour at 10 and the exact fit at 50 must all be
    // the first table added at 50.
    EXPECT_EQ(theme.get_neighbor_luts_by_angle(100.0f).first.lut, first);
    EXPECT_EQ(theme.get_neighbor_luts_by_angle(10.0f).second.lut, first);
    EXPECT_EQ(theme.get_exact_fit_if_exists_by_angle(50.0f).lut, first);
}

TEST(ThemeExactFit, MissingFitIsEmptyAtMinusOne)
{
    const tintset_v1 theme = theme_with({0.0f, 90.0f});
    // With no anchor near 45 the result has no table and angle −1. 90.0008 is 0.0008 from 90 and
    // still fits; 90.002 is 0.002 away and does not.
    const auto fit = theme.get_exact_fit_if_exists_by_angle(45.0f);
    EXPECT_FALSE(fit.lut);
    EXPECT_EQ(fit.angle, -1.0f);
    EXPECT_TRUE(theme.get_exact_fit_if_exists_by_angle(90.0008f).lut);
    EXPECT_FALSE(theme.get_exact_fit_if_exists_by_angle(90.002f).lut);
}

TEST(ThemeConsistency, AnchorsMustBeTwoDegreesApartAroundTheWheel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases pin these rules. Fewer than two anchors fail. Neighbours must be at least 2
    // degrees apart, also across the seam: 359 to 1 is exactly 2, while 359.5 to 1 is 1.5. 0 and
    // 360 collide. Negative, over-360 and NaN angles fail, yet 360 with 180 passes.
    struct consistency_case {
        std::vector<float> angles;
        bool consistent;
    } cases[] = {
        {{}, false},
        {{90.0f}, false},
        {{0.0f, 55.0f, 110.0f, 165.0f, 200.0f, 260.0f, 312.0f}, true},
        {{0.0f, 2.0f}, true},
        {{0.0f, 1.9f}, false},
        {{10.0f, 10.0f}, false},
        {{0.0f, 360.0f}, false},
        {{359.0f, 1.0f}, true},
        {{359.5f, 1.0f}, false},
        {{0.0f, 180.0f, 181.0f}, false},
        {{-10.0f, 90.0f}, false},
        {{0.0f, 400.0f}, false},
        {{0.0f, nan}, false},
        {{360.0f, 180.0f}, true},
    };
    for (const auto& c : cases) {
        tintset_v1 theme;
        // Every anchor gets a zero-offset table, so only the angles decide.
        for (float a : c.angles)
            theme.add_anchor_lut(test::offset_table(0, 0, 0), a);
        EXPECT_EQ(theme.is_self_consistent(), c.consistent) << ::testing::PrintToString(c.angles);
    }
}

TEST(ThemeApply, ThemesThatCannotBlendLeaveTheTable)
{
    const auto start = test::random_table(77);
    // No anchors, one anchor, and anchors 1 degree apart must leave the table untouched, even with
    // a post-processing table set and modifiers that would change colours.
    for (const std::vector<float>& angles : {std::vector<float>{}, {120.0f}, {40.0f, 41.0f}}) {
        tintset_v1 theme = theme_with(angles);
        theme.set_post_processing_lut(test::random_table(78));
        table_t table = *start;
        theme.apply_theme(table, 40.5f, 1.0f, 2.0f, 0.0f, 2.0f);
        EXPECT_EQ(table.cells, start->cells) << angles.size() << " anchors";
    }
}

TEST(ThemeApply, StrengthZeroOnlyRoundTripsThroughHsl)
{
    // Strength 0 gives each blend weight 0, so any change can only come from converting each cell
    // to HSL and back, within 2e-6; alpha stays exactly 1.
    const tintset_v1 theme = theme_with({0.0f, 120.0f, 240.0f});
    table_t table(lut_init::identity);
    theme.apply_theme(table, 77.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    const table_t identity(lut_init::identity);
    for (std::size_t i = 0; i < table_t::cell_count; ++i) {
        ASSERT_NEAR(table.cells[i].r, identity.cells[i].r, 2e-6);
        ASSERT_NEAR(table.cells[i].g, identity.cells[i].g, 2e-6);
        ASSERT_NEAR(table.cells[i].b, identity.cells[i].b, 2e-6);
        ASSERT_EQ(table.cells[i].a, 1.0f);
    }
}

TEST(ThemeApply, PostProcessingComesLast)
{
    tintset_v1 theme = theme_with({0.0f, 120.0f, 240.0f});
    // Every post-processing cell is {1, 0.5, 0.5, 0.5}, so when that table is applied last the
    // output is this grey whatever the blend and modifiers produced.
    auto flat = std::make_shared<table_t>(lut_init::identity);
    for (auto& c : flat->cells)
        c = {1.0f, 0.5f, 0.5f, 0.5f};
    theme.set_post_processing_lut(flat);
    for (float hue : {0.0f, 1.0f, 2.0f}) {
        table_t table(lut_init::identity);
        theme.apply_theme(table, 33.0f, 0.9f, hue, 0.3f, 1.7f);
        for (const auto& c : table.cells)
            ASSERT_EQ(c, (tColorARGB{1.0f, 0.5f, 0.5f, 0.5f}));
    }
    // Setting nullptr removes the post-processing table.
    theme.set_post_processing_lut(nullptr);
    EXPECT_FALSE(theme.get_post_processing_lut());
}

TEST(ThemeApply, OneAnchorCannotBeWeighedSoTheLutsStepDoesNothing)
{
    const tintset_v1 theme = theme_with({30.0f});
    table_t table(lut_init::identity);
    // A single anchor gives no pair of neighbours to weigh, and the luts step must leave the
    // identity as it was.
    theme.apply_theme_luts(table, 200.0f, 1.0f);
    EXPECT_EQ(table.cells, table_t(lut_init::identity).cells);
}

TEST(ThemeHead, ConstructorsAndSettersFillTheHead)
{
    // A default theme has uuid 0, version 1 and no background data.
    const tintset_v1 empty;
    EXPECT_EQ(empty.get_uuid(), 0u);
    EXPECT_EQ(empty.get_version(), 1u);
    EXPECT_EQ(empty.get_background_raw_data(), nullptr);
    EXPECT_EQ(empty.get_background_raw_data_length(), 0u);

    // The constructor takes name, version, uuid, while set_head_info takes name, uuid, version: 11
    // becomes the uuid and 12 the version.
    tintset_v1 t("Warm", 4, 9);
    EXPECT_EQ(t.get_name(), "Warm");
    EXPECT_EQ(t.get_version(), 4u);
    EXPECT_EQ(t.get_uuid(), 9u);
    t.set_head_info("Cool", 11, 12);
    EXPECT_EQ(t.get_uuid(), 11u);
    EXPECT_EQ(t.get_version(), 12u);
    const std::vector<char> png{'\x89', 'P', 'N', 'G'};
    // Background bytes read back unchanged; an empty vector leaves no data pointer at all.
    t.set_background_data(png);
    EXPECT_EQ(std::vector<char>(t.get_background_raw_data(), t.get_background_raw_data() + 4), png);
    t.set_background_data(std::vector<char>{});
    EXPECT_EQ(t.get_background_raw_data(), nullptr);

    auto shared = test::offset_table(0, 0, 0);
    t.add_anchor_lut(shared, 10.0f);
    // The anchor holds the same shared_ptr that was passed in, so both refer to one table.
    EXPECT_EQ(t.get_luts().front().lut, shared); // shared, not copied
}

} // namespace
} // namespace vx1
