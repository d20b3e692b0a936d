/*
 * Defines the built-in looks and grades one RGB colour with a look. grade converts the colour to
 * HSL, pulls its hue toward the look's target and reshapes saturation by hue distance and chroma,
 * then converts back. It then blends each channel toward an S-curve, adds shadow and highlight
 * tints weighted by luma, and clamps the result to 0..1. The HSL helpers map greys to hue 0 and
 * saturation 0 and back to the same grey.
 */
#include "resources/generator/builtin_looks.h"

#include <algorithm>
#include <cmath>

namespace vx1::builtin {

namespace {

struct hsl {
    double h, s, l;
};

hsl to_hsl(rgb c)
{
    const double mx = std::max({c.r, c.g, c.b});
    const double mn = std::min({c.r, c.g, c.b});
    const double l = (mx + mn) / 2.0;
    const double d = mx - mn;
    if (d <= 0.0)
        return {0.0, 0.0, l};
    const double s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
    double h;
    // The exact comparison works because mx is always one of the three channels.
    if (mx == c.r)
        h = std::fmod((c.g - c.b) / d + 6.0, 6.0);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2.0;
    else
        h = (c.r - c.g) / d + 4.0;
    return {h * 60.0, s, l};
}

double hue_channel(double p, double q, double t)
{
    // Wrapping t into [0, 1) lets callers pass h + 1/3 or h - 1/3 without range checks.
    t -= std::floor(t);
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

rgb to_rgb(hsl c)
{
    if (c.s <= 0.0)
        return {c.l, c.l, c.l};
    const double q = c.l < 0.5 ? c.l * (1.0 + c.s) : c.l + c.s - c.l * c.s;
    const double p = 2.0 * c.l - q;
    const double h = c.h / 360.0;
    return {hue_channel(p, q, h + 1.0 / 3.0), hue_channel(p, q, h), hue_channel(p, q, h - 1.0 / 3.0)};
}

// Signed shortest way from `from` to `to` on the hue circle, in (−180, 180].
double hue_offset(double from, double to)
{
    // From 350 to 10: fmod gives -340, which becomes 20. From 10 to 350: fmod gives 340, which
    // becomes -20. Exactly -180 becomes 180.
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d <= -180.0)
        d += 360.0;
    return d;
}

double s_curve(double x)
{
    // Smoothstep: 0, 0.5 and 1 map to themselves, and 0.25 maps to 0.15625, which steepens the
    // midtones.
    return x * x * (3.0 - 2.0 * x);
}

double unit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

const std::array<look, 7>& looks()
{
    // A function-local static, built once on the first call and returned by reference on every
    // call.
    static const std::array<look, 7> all{{
        {"Ember", 0.0f, 22.0, 0.42, 0.30, 0.16, {0.55, 0.05, -0.60}, {0.60, 0.15, -0.75}, 0.022},
        {"Gilded", 55.0f, 44.0, 0.48, 0.28, 0.10, {0.30, 0.15, -0.45}, {0.55, 0.35, -0.90}, 0.024},
        {"Verdant", 110.0f, 100.0, 0.44, 0.30, 0.12, {-0.30, 0.40, -0.10}, {0.20, 0.30, -0.50}, 0.022},
        {"Lagoon", 165.0f, 178.0, 0.46, 0.26, 0.18, {-0.60, 0.10, 0.50}, {0.60, 0.10, -0.70}, 0.022},
        {"Nordic", 200.0f, 212.0, 0.40, 0.14, 0.08, {-0.50, -0.05, 0.55}, {-0.25, 0.00, 0.25}, 0.024},
        {"Twilight", 260.0f, 266.0, 0.44, 0.26, 0.12, {0.15, -0.50, 0.35}, {0.30, -0.25, 0.05}, 0.022},
        {"Rosewood", 312.0f, 338.0, 0.44, 0.22, 0.06, {0.40, -0.40, 0.15}, {0.45, -0.10, -0.20}, 0.022},
    }};
    return all;
}

rgb grade(const look& lk, rgb in)
{
    // Hue and saturation act in proportion to how colourful a tone is, so a
    // grey (chroma 0) passes this step unchanged.
    const double chroma = std::max({in.r, in.g, in.b}) - std::min({in.r, in.g, in.b});
    hsl c = to_hsl(in);
    const double d = hue_offset(c.h, lk.target_hue);
    // Gaussian weight of hue distance: 1 at the target, about 0.37 at 75 degrees, and about 0.02
    // at 150.
    const double near = std::exp(-(d / 75.0) * (d / 75.0));
    c.h = std::fmod(c.h + lk.hue_pull * chroma * near * d + 360.0, 360.0);
    // Saturation rises near the target and falls far from it. The factor 1.6 * near - 0.6 crosses
    // zero at near = 0.375, about 74 degrees away.
    const double gain = 1.0 + lk.saturation * (1.6 * near - 0.6) * chroma;
    c.s = unit(c.s * gain);
    rgb out = to_rgb(c);

    // Contrast acts on each channel alike: greys stay grey.
    out.r = out.r + lk.contrast * (s_curve(unit(out.r)) - out.r);
    out.g = out.g + lk.contrast * (s_curve(unit(out.g)) - out.g);
    out.b = out.b + lk.contrast * (s_curve(unit(out.b)) - out.b);

    // Split toning, fading to nothing at black and at white.
    const double y = unit(0.2126 * out.r + 0.7152 * out.g + 0.0722 * out.b);
    // Both weights are 0 at y = 0 and y = 1 and peak at exactly 1: shadows at y = 1/3, highlights
    // at y = 2/3.
    const double shadows = 6.75 * (1.0 - y) * (1.0 - y) * y;
    const double highlights = 6.75 * y * y * (1.0 - y);
    out.r += lk.tint * (shadows * lk.shadow_tint.r + highlights * lk.highlight_tint.r);
    out.g += lk.tint * (shadows * lk.shadow_tint.g + highlights * lk.highlight_tint.g);
    out.b += lk.tint * (shadows * lk.shadow_tint.b + highlights * lk.highlight_tint.b);
    return {unit(out.r), unit(out.g), unit(out.b)};
}

} // namespace vx1::builtin
