#pragma once
// Textbook HSL in double precision: the independent yardstick for the theme's
// single-precision colour maths.
#include <algorithm>
#include <cmath>

namespace vx1::test {

struct hsl_d {
    double h, s, l;
};

inline hsl_d reference_rgb2hsl(double r, double g, double b)
{
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    if (mx == mn)
        return {0, 0, l};
    const double d = mx - mn;
    const double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    if (mx == r)
        h = std::fmod((g - b) / d + 6, 6);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    return {h * 60, s, l};
}

// The chroma form (C = (1 − |2L − 1|)·S), unlike the p/q form under test.
inline void reference_hsl2rgb(double h, double s, double l, double out[3])
{
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double hp = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1)
        r = c, g = x;
    else if (hp < 2)
        r = x, g = c;
    else if (hp < 3)
        g = c, b = x;
    else if (hp < 4)
        g = x, b = c;
    else if (hp < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const double m = l - c / 2;
    out[0] = r + m;
    out[1] = g + m;
    out[2] = b + m;
}

// Signed shortest way from hue a to hue b, in (−180, 180].
inline double hue_offset(double a, double b)
{
    double d = std::fmod(b - a + 720.0, 360.0);
    return d > 180.0 ? d - 360.0 : d;
}

} // namespace vx1::test
