// HSL conversions and the tolerant float comparison of the theme maths. Each
// step stays in single precision and in the order the saved looks were made
// with; results are compared bit for bit, so keep the grouping as written.
#include <cmath>

#include "theme/tintset.h"

namespace vx1 {

namespace {

constexpr float third = 0.33333334f;
constexpr float sixth = 0.16666667f;
constexpr float two_thirds = 0.6666667f;

float hue_to_channel(float p, float q, float t)
{
    if (t < 0.0f)
        t = t + 1.0f;
    else if (t > 1.0f)
        t = t - 1.0f;
    if (t < sixth)
        return ((q - p) * 6.0f) * t + p;
    if (t < 0.5f)
        return q;
    if (t < two_thirds)
        return ((q - p) * (two_thirds - t)) * 6.0f + p;
    return p;
}

} // namespace

bool tintset_v1::floatEqual(float a, float b)
{
    constexpr float tolerance = 1e-5f;
    const float d = std::fabs(a - b);
    if (d <= tolerance)
        return true;
    const float fa = std::fabs(a);
    const float fb = std::fabs(b);
    const float largest = fa > fb ? fa : fb;
    return d <= largest * tolerance;
}

void tintset_v1::rgb2hcl(float r, float g, float b, float& h, float& c, float& l)
{
    float mx = r;
    if (g > mx)
        mx = g;
    if (b > mx)
        mx = b;
    float mn = r;
    if (g < mn)
        mn = g;
    if (b < mn)
        mn = b;
    l = (mx + mn) * 0.5f;
    if (mx == mn) {
        h = 0.0f;
        c = 0.0f;
        return;
    }
    const float d = mx - mn;
    c = l > 0.5f ? d / ((2.0f - mx) - mn) : d / (mx + mn);
    float sector;
    if (r == mx) {
        sector = (g - b) / d;
        if (g < b)
            sector = sector + 6.0f;
    } else if (g == mx) {
        sector = (b - r) / d + 2.0f;
    } else {
        sector = (r - g) / d + 4.0f;
    }
    h = sector / 6.0f * 360.0f;
}

void tintset_v1::hcl2rgb(float h, float c, float l, float& r, float& g, float& b)
{
    if (c == 0.0f) {
        r = g = b = clamp(l, 0.0f, 1.0f);
        return;
    }
    const float q = l < 0.5f ? (c + 1.0f) * l : (c + l) - c * l;
    const float p = (l + l) - q;
    const float hh = h / 360.0f;
    r = clamp(hue_to_channel(p, q, hh + third), 0.0f, 1.0f);
    g = clamp(hue_to_channel(p, q, hh), 0.0f, 1.0f);
    b = clamp(hue_to_channel(p, q, hh - third), 0.0f, 1.0f);
}

} // namespace vx1
