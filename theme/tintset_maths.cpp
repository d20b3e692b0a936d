// Rebuilding the effect's table from a theme: anchor blending by wheel angle,
// then the hue, chroma and luminance factors, then post-processing.
#include <cmath>

#include "theme/tintset.h"

namespace vx1 {

namespace {

// The identity side of the modifier step never changes: the HSL of every
// identity cell is computed once per process.
struct identity_hsl {
    std::vector<float> h, s, l;

    identity_hsl() : h(tintset_v1::lut_type::cell_count), s(h.size()), l(h.size())
    {
        const tintset_v1::lut_type reference(lut_init::identity);
        for (std::size_t i = 0; i < reference.cells.size(); ++i) {
            const tColorARGB& c = reference.cells[i];
            tintset_v1::rgb2hcl(c.r, c.g, c.b, h[i], s[i], l[i]);
        }
    }
};

const identity_hsl& reference_hsl()
{
    static const identity_hsl table;
    return table;
}

// fmod(x, 360) for the per-cell hue arithmetic, without the library call in
// the ranges that occur there. Both shortcuts give exactly fmod's result: a
// value below 360 in magnitude is its own remainder, and x − 360 is exact for
// x in [360, 720) (the operands are within a factor of two of each other).
float wrap_degrees(float x)
{
    if (x > -360.0f && x < 360.0f)
        return x;
    if (x >= 360.0f && x < 720.0f)
        return x - 360.0f;
    return std::fmod(x, 360.0f);
}

} // namespace

void tintset_v1::apply_theme(lut_type& table, float angle, float strength, float hue, float chroma,
                             float luminance) const
{
    if (!is_self_consistent())
        return;
    apply_theme_luts(table, angle, strength);
    apply_theme_modifiers(table, hue, chroma, luminance);
    apply_post_processing(table);
}

void tintset_v1::apply_theme_luts(lut_type& table, float angle, float strength) const
{
    const tAnchorLut fit = get_exact_fit_if_exists_by_angle(angle);
    if (fit.lut) {
        table.blend_lut(*fit.lut, strength, true);
        return;
    }
    const auto [lower, upper] = get_neighbor_luts_by_angle(angle);
    const float span = std::fmod((upper.angle + 360.0f) - lower.angle, 360.0f);
    // Without two tables at distinct places there is nothing to weigh; the
    // table stays as it is rather than filling with NaN.
    if (!lower.lut || !upper.lut || !(span > 0.0f))
        return;
    const float d_lower = std::fmod((angle + 360.0f) - lower.angle, 360.0f);
    const float w_lower = ((span - d_lower) / span) * strength;
    table.blend_lut(*lower.lut, w_lower, true);
    const float d_upper = std::fmod((upper.angle + 360.0f) - angle, 360.0f);
    const float w_upper = ((span - d_upper) / span) * strength;
    table.blend_lut(*upper.lut, w_upper, true);
}

void tintset_v1::apply_theme_modifiers(lut_type& table, float hue, float chroma, float luminance) const
{
    const identity_hsl& ref = reference_hsl();
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
        tColorARGB& cell = table.cells[i];
        float h1, s1, l1;
        rgb2hcl(cell.r, cell.g, cell.b, h1, s1, l1);
        const float h0 = ref.h[i];
        const float s0 = ref.s[i];
        const float l0 = ref.l[i];

        const float s = clamp((s1 - s0) * chroma + s0, 0.0f, 1.0f);
        const float l = clamp((l1 - l0) * luminance + l0, 0.0f, 1.0f);

        // Scale the hue change along the shorter way round the wheel. The two
        // ways add up to the whole wheel, so at most one of them passes half
        // of it; both do only when the hues lie closer together than the
        // rounding of the +360 offset, and then the hue has not moved: there
        // is nothing to scale, and scaling a near-360 turn would swing the
        // cell round the wheel.
        const float forward = wrap_degrees((h1 + 360.0f) - h0);
        const float backward = wrap_degrees((h0 + 360.0f) - h1);
        float h = h1;
        if (forward <= 180.0f || backward <= 180.0f)
            h = backward < forward ? wrap_degrees((h0 + 360.0f) - backward * hue)
                                   : wrap_degrees(forward * hue + (h0 + 360.0f));

        float r, g, b;
        hcl2rgb(h, s, l, r, g, b);
        cell = {cell.a, r, g, b};
    }
}

void tintset_v1::apply_post_processing(lut_type& table) const
{
    if (post_processing_lut)
        table.apply_lut(*post_processing_lut, 1.0f);
}

} // namespace vx1
