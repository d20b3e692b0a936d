// The theme maths bit for bit: the single-precision steps written out here
// from their description, independently of the library, must give exactly the
// library's results; a few values are pinned as literals, worked out apart
// from both in single-precision arithmetic.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/theme/theme_test_support.h"
#include "theme/tintset.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {
namespace {

using test::table_t;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

struct hcl {
    float h, c, l;
};
struct rgb {
    float r, g, b;
};

// A NaN fails v > 0 and comes out as 0; any other value is limited to [0, 1].
float clamp01(float v) { return v > 0.0f ? (1.0f < v ? 1.0f : v) : 0.0f; }

// Converts to an HSL-style triple: hue in degrees, chroma as saturation, and l as the midpoint of
// max and min. The parentheses fix the single-precision evaluation order that the library must
// match bit for bit.
hcl written_rgb2hcl(float r, float g, float b)
{
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float l = (mx + mn) * 0.5f;
    // Grey input (max equals min) returns hue 0 and chroma 0 before d, which would be 0, is used
    // as a divisor.
    if (mx == mn)
        return {0.0f, 0.0f, l};
    const float d = mx - mn;
    // Written as (2 − mx) − mn rather than 2 − (mx + mn), because the two can round differently.
    // Traced for (0.1, 0.7, 0.4): mx 0.7, mn 0.1, l 0.4, d 0.6, and l ≤ 0.5 gives c = 0.6 / 0.8.
    const float c = l > 0.5f ? d / ((2.0f - mx) - mn) : d / (mx + mn);
    float h;
    // Ties go to red, then green: when r and g are both the maximum, the red formula is used.
    // Adding 6 when g < b keeps the sector in [0, 6).
    if (r == mx)
        h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (g == mx)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    // Continuing the trace, green is the maximum, so (0.4 − 0.1) / 0.6 + 2 = 2.5, and 2.5 / 6 ×
    // 360 gives 150 degrees.
    return {h / 6.0f * 360.0f, c, l};
}

rgb written_hcl2rgb(float h, float c, float l)
{
    // Zero chroma means grey: all three channels take l, clamped.
    if (c == 0.0f)
        return {clamp01(l), clamp01(l), clamp01(l)};
    // q is the top and p the bottom of each channel's ramp; for example, l 0.75 and c 1 give q =
    // 1.75 − 0.75 = 1 and p = 0.5.
    const float q = l < 0.5f ? (c + 1.0f) * l : (c + l) - c * l;
    const float p = (l + l) - q;
    const float hh = h / 360.0f;
    // The ramp folds t into [0, 1] once, then rises from p to q over the first sixth, holds q up
    // to one half, falls back to p by two thirds and stays at p. One fold is enough because hh ±
    // 1/3 stays within [−1/3, 4/3] for hues in [0, 360].
    auto channel = [&](float t) {
        if (t < 0.0f)
            t += 1.0f;
        else if (t > 1.0f)
            t -= 1.0f;
        if (t < 0.16666667f)
            return ((q - p) * 6.0f) * t + p;
        if (t < 0.5f)
            return q;
        if (t < 0.6666667f)
            return ((q - p) * (0.6666667f - t)) * 6.0f + p;
        return p;
    };
    // Red reads the ramp a third ahead of the hue and blue a third behind.
    return {clamp01(channel(hh + 0.33333334f)), clamp01(channel(hh)), clamp01(channel(hh - 0.33333334f))};
}

void expect_same(const hcl& got, const hcl& want, const std::string& where)
{
    EXPECT_EQ(bits(got.h), bits(want.h)) << where << " h " << got.h << " vs " << want.h;
    EXPECT_EQ(bits(got.c), bits(want.c)) << where << " c " << got.c << " vs " << want.c;
    EXPECT_EQ(bits(got.l), bits(want.l)) << where << " l " << got.l << " vs " << want.l;
}

void expect_same(const rgb& got, const rgb& want, const std::string& where)
{
    EXPECT_EQ(bits(got.r), bits(want.r)) << where << " r " << got.r << " vs " << want.r;
    EXPECT_EQ(bits(got.g), bits(want.g)) << where << " g " << got.g << " vs " << want.g;
    EXPECT_EQ(bits(got.b), bits(want.b)) << where << " b " << got.b << " vs " << want.b;
}

// Wraps the library's out-parameter form so both sides return the same struct.
hcl library_rgb2hcl(float r, float g, float b)
{
    hcl out;
    tintset_v1::rgb2hcl(r, g, b, out.h, out.c, out.l);
    return out;
}

rgb library_hcl2rgb(float h, float c, float l)
{
    rgb out;
    tintset_v1::hcl2rgb(h, c, l, out.r, out.g, out.b);
    return out;
}

TEST(ColorMathsExact, PinnedValues)
{
    struct {
        rgb in;
        hcl out;
    } const forward[] = {
        // 0.75 in exact arithmetic; the single-precision steps give one bit less.
        {{0.1f, 0.7f, 0.4f}, {0x1.2cp+7f, 0x1.7ffffep-1f, 0x1.99999ap-2f}},
        {{0.95f, 0.3f, 0.55f}, {0x1.50ec4ep+8f, 0x1.bbbbbcp-1f, 0x1.4p-1f}},
        {{0.2f, 0.25f, 0.9f}, {0x1.d76db8p+7f, 0x1.8e38e2p-1f, 0x1.19999ap-1f}},
        {{0.62f, 0.61f, 0.05f}, {0x1.d79436p+5f, 0x1.b39502p-1f, 0x1.570a3ep-2f}},
        {{0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0x1.333334p-2f}},
    };
    // The expected outputs are hex-float literals, so each one pins an exact bit pattern; the grey
    // case checks the zero-hue, zero-chroma branch.
    for (const auto& c : forward)
        expect_same(library_rgb2hcl(c.in.r, c.in.g, c.in.b), c.out,
                    testing::PrintToString(std::vector<float>{c.in.r, c.in.g, c.in.b}));
    struct {
        hcl in;
        rgb out;
    } const backward[] = {
        {{203.7f, 0.45f, 0.62f}, {0x1.cbc6acp-2f, 0x1.4fd37p-1f, 0x1.94fdf2p-1f}},
        {{17.3f, 0.8f, 0.31f}, {0x1.1db22cp-1f, 0x1.a3de08p-3f, 0x1.fbe78p-5f}},
        {{299.9f, 0.33f, 0.5f}, {0x1.5432cap-1f, 0x1.570a3cp-2f, 0x1.547ae2p-1f}},
        {{350.5f, 1.0f, 0.75f}, {1.0f, 0.5f, 0x1.28888ep-1f}},
    };
    // For (350.5, 1, 0.75), red sits at about 0.31 after folding and lands on the plateau at q =
    // 1, while green, at about 0.97, gives p = 0.5.
    for (const auto& c : backward)
        expect_same(library_hcl2rgb(c.in.h, c.in.c, c.in.l), c.out,
                    testing::PrintToString(std::vector<float>{c.in.h, c.in.c, c.in.l}));
}

TEST(ColorMathsExact, BothConversionsFollowTheWrittenOrderOnAGrid)
{
    // 61 inputs per axis: 41 evenly spaced in steps of 1/40, which hit 0, 1 and ties between
    // channels, plus 20 drawn from the fixed seed 5 so that failures reproduce.
    std::vector<float> values;
    for (int k = 0; k <= 40; ++k)
        values.push_back(static_cast<float>(k) / 40.0f);
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int k = 0; k < 20; ++k)
        values.push_back(unit(gen));
    for (float r : values)
        for (float g : values)
            for (float b : values) {
                const hcl got = library_rgb2hcl(r, g, b);
                const hcl want = written_rgb2hcl(r, g, b);
                // Stops at the first differing triple and reports only that one, so a systematic
                // difference does not print up to 61³ = 226981 failures.
                if (bits(got.h) != bits(want.h) || bits(got.c) != bits(want.c) || bits(got.l) != bits(want.l))
                    return expect_same(got, want, testing::PrintToString(std::vector<float>{r, g, b}));
            }
    // 720 hues in half-degree steps over [0, 360). When step % 3 is 0, 0.123 is added, so some
    // hues fall between the steps: step 2 gives 1.0, step 3 gives 1.623.
    for (int step = 0; step < 720; ++step) {
        const float h = static_cast<float>(step) * 0.5f + (step % 3 ? 0.0f : 0.123f);
        for (float c : values)
            for (float l : values) {
                const rgb got = library_hcl2rgb(h, c, l);
                const rgb want = written_hcl2rgb(h, c, l);
                if (bits(got.r) != bits(want.r) || bits(got.g) != bits(want.g) || bits(got.b) != bits(want.b))
                    return expect_same(got, want, testing::PrintToString(std::vector<float>{h, c, l}));
            }
    }
}

// apply_theme written out step by step from its description: identity from
// the running sum, blends against r/31, the modifiers with the conversions
// above.
float identity_value(int k)
{
    // Uses k repeated additions rather than one product, so the rounding of each addition carries
    // into the result. The sum is then clamped to [0, 65535] and scaled.
    float sum = 0.0f;
    for (int i = 0; i < k; ++i)
        sum = sum + 2114.0322f;
    const float clamped = sum > 0.0f ? (65535.0f < sum ? 65535.0f : sum) : 0.0f;
    return clamped * 1.52590219e-05f;
}

bool float_equal(float a, float b)
{
    // True when a and b are within 1e-5 absolutely, or within 1e-5 of the larger magnitude. For
    // example, 90.0008 differs from 90 by 0.0008, under 90.0008 × 1e-5 ≈ 0.0009, so it matches;
    // 90.002 does not.
    const float d = std::fabs(a - b);
    return d <= 1e-5f || d <= std::max(std::fabs(a), std::fabs(b)) * 1e-5f;
}

std::vector<tColorARGB> written_apply_theme(const tintset_v1& theme, float angle, float strength, float hue,
                                            float chroma, float luminance)
{
    const auto anchors = theme.get_luts();
    std::vector<tColorARGB> cells(table_t::cell_count), identity(table_t::cell_count);
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 32; ++g)
            for (int b = 0; b < 32; ++b)
                identity[table_t::index_of(r, g, b)] = {1.0f, identity_value(r), identity_value(g),
                                                        identity_value(b)};
    // Works on a copy and keeps the identity, because the modifiers below measure hue, chroma and
    // luminance change against it.
    cells = identity;

    // Each blend adds (other − ref) × w per channel, alpha included. ref is the division reference
    // {1, r/31, g/31, b/31}, not the summed identity. Each result is clamped at once, so a second
    // blend starts from clamped values.
    auto blend = [&](const table_t& other, float w) {
        for (int r = 0; r < 32; ++r)
            for (int g = 0; g < 32; ++g)
                for (int b = 0; b < 32; ++b) {
                    const std::size_t i = table_t::index_of(r, g, b);
                    const float ref[4] = {1.0f, static_cast<float>(r) / 31.0f, static_cast<float>(g) / 31.0f,
                                          static_cast<float>(b) / 31.0f};
                    float* c[4] = {&cells[i].a, &cells[i].r, &cells[i].g, &cells[i].b};
                    const float o[4] = {other.cells[i].a, other.cells[i].r, other.cells[i].g, other.cells[i].b};
                    for (int k = 0; k < 4; ++k)
                        *c[k] = clamp01(*c[k] + (o[k] - ref[k]) * w);
                }
    };

    const tintset_v1::tAnchorLut* fit = nullptr;
    // The first anchor within float_equal is taken; a later anchor at the same angle is ignored.
    for (const auto& a : anchors)
        if (!fit && float_equal(a.angle, angle))
            fit = &a;
    if (fit) {
        blend(*fit->lut, strength);
    } else {
        const tintset_v1::tAnchorLut *lower = nullptr, *upper = nullptr;
        float lower_angle = -1.0f, upper_angle = 361.0f;
        // Comparisons are strict: upper is the smallest angle above, and lower is the greatest
        // angle below. An anchor exactly at the angle is neither, and on equal angles the earlier
        // anchor stays.
        for (const auto& a : anchors) {
            if (angle < a.angle && upper_angle > a.angle) {
                upper = &a;
                upper_angle = a.angle;
            } else if (angle > a.angle && lower_angle < a.angle) {
                lower = &a;
                lower_angle = a.angle;
            }
        }
        // Around the wheel: the first anchor with the greatest, or smallest, angle.
        if (!lower)
            for (const auto& a : anchors)
                if (!lower || a.angle > lower->angle)
                    lower = &a;
        if (!upper)
            for (const auto& a : anchors)
                if (!upper || a.angle < upper->angle)
                    upper = &a;
        // span is the arc going up from lower to upper; each weight is span minus the distance to
        // that neighbour, divided by span. For anchors 350 and 10 at angle 5: span 20, lower
        // weight (20 − 15)/20 = 0.25, upper (20 − 5)/20 = 0.75, each times strength. Lower is
        // blended first.
        const float span = std::fmod((upper->angle + 360.0f) - lower->angle, 360.0f);
        blend(*lower->lut, ((span - std::fmod((angle + 360.0f) - lower->angle, 360.0f)) / span) * strength);
        blend(*upper->lut, ((span - std::fmod((upper->angle + 360.0f) - angle, 360.0f)) / span) * strength);
    }

    for (std::size_t i = 0; i < cells.size(); ++i) {
        const hcl now = written_rgb2hcl(cells[i].r, cells[i].g, cells[i].b);
        const hcl was = written_rgb2hcl(identity[i].r, identity[i].g, identity[i].b);
        // Chroma and luminance scale the change from the identity cell's value: a factor of 1
        // keeps the blended value, 0 restores the identity's, and the result is clamped to [0, 1].
        const float s = clamp01((now.c - was.c) * chroma + was.c);
        const float l = clamp01((now.l - was.l) * luminance + was.l);
        // The hue change goes the short way round and is scaled by hue. For identity 350 and
        // blended 10: forward is 20, backward is 340, so h = (20 × hue + 710) mod 360, which is 10
        // for hue 1.
        const float forward = std::fmod((now.h + 360.0f) - was.h, 360.0f);
        const float backward = std::fmod((was.h + 360.0f) - now.h, 360.0f);
        const float h = backward < forward ? std::fmod((was.h + 360.0f) - backward * hue, 360.0f)
                                           : std::fmod(forward * hue + (was.h + 360.0f), 360.0f);
        const rgb out = written_hcl2rgb(h, s, l);
        // Alpha comes from the blended cell; only colour passes through the modifiers.
        cells[i] = {cells[i].a, out.r, out.g, out.b};
    }
    return cells;
}

TEST(BuiltinThemeExact, ApplyThemeAtThreeSettingsFollowsTheWrittenSteps)
{
    tintset_v1 theme;
    // The written steps apply no post-processing table, so the theme under test must have none.
    ASSERT_TRUE(tintset_file_serializer_v1::read_theme_from_file(theme, HUEDIAL_BUILTIN_THEME_FILE));
    ASSERT_FALSE(theme.get_post_processing_lut());
    struct {
        float angle, strength, hue, chroma, luminance;
    } const settings[] = {
        {55.0f, 0.8f, 1.0f, 1.0f, 1.0f},    // on an anchor
        {137.5f, 1.0f, 1.5f, 0.7f, 1.2f},   // between two anchors
        {340.0f, 0.6f, 0.4f, 2.0f, 0.3f},   // across the 0/360 seam
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << "angle " << s.angle << " strength " << s.strength);
        // The library starts from the lut_type identity, which the written version rebuilds from
        // its running sum; every channel of every cell must then match in bits.
        table_t table(lut_init::identity);
        theme.apply_theme(table, s.angle, s.strength, s.hue, s.chroma, s.luminance);
        const std::vector<tColorARGB> want = written_apply_theme(theme, s.angle, s.strength, s.hue, s.chroma,
                                                                 s.luminance);
        const table_t identity(lut_init::identity);
        int moved = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            const tColorARGB& got = table.cells[i];
            ASSERT_TRUE(bits(got.a) == bits(want[i].a) && bits(got.r) == bits(want[i].r) &&
                        bits(got.g) == bits(want[i].g) && bits(got.b) == bits(want[i].b))
                << "cell " << i << ": " << got.r << " " << got.g << " " << got.b << " vs " << want[i].r << " "
                << want[i].g << " " << want[i].b;
            // Counts cells whose red moved more than 1e-3 from identity. More than 1000 of the
            // 32768 cells shows the setting really grades, so the bit match is not two untouched
            // identities.
            moved += std::fabs(got.r - identity.cells[i].r) > 1e-3f;
        }
        EXPECT_GT(moved, 1000) << "the setting must grade";
    }
}

} // namespace
} // namespace vx1
