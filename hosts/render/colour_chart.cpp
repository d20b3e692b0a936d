/*
 * Builds an opaque 8-bit chart in three horizontal bands. The top 70% of rows sweeps hue across x
 * and lightness from 0.9 down to 0.1 over y. Rows up to 85% keep one hue at lightness 0.6, with
 * saturation rising from grey across x. The last rows are a grey ramp from black to white. Each
 * pixel goes through an HSL-to-RGB formula and is rounded to bytes, while alpha keeps the 255 of
 * the initial fill.
 */
#include "hosts/render/colour_chart.h"

#include <algorithm>
#include <cmath>

namespace aehost {
namespace {

struct rgb {
    float r, g, b;
};

// Hue in [0, 1), lightness in [0, 1], full saturation.
rgb from_hue_lightness(float h, float l, float s)
{
    // Offsets 0, 8 and 4 pick red, green and blue; for h=0, l=0.5, s=1, red gets k=0 and clamps to
    // -1 (0.5+0.5=1), while green (k=8) and blue (k=4) clamp to 1 (0), giving pure red.
    auto channel = [&](float n) {
        float k = std::fmod(n + h * 12.0f, 12.0f);
        float a = s * std::min(l, 1.0f - l);
        return l - a * std::max(-1.0f, std::min({k - 3.0f, 9.0f - k, 1.0f}));
    };
    return {channel(0.0f), channel(8.0f), channel(4.0f)};
}

// Clamped first so out-of-range values cannot wrap: 0.5 gives 127.5, rounded to 128.
std::uint8_t to_byte(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

rgba_image make_colour_chart(std::uint32_t width, std::uint32_t height)
{
    rgba_image img;
    img.width = width;
    img.height = height;
    img.depth = 8;
    img.alpha = false; // opaque: written as RGB
    img.rgba8.assign(std::size_t(width) * height * 4, 255);
    // At the default 540 rows the field ends at row 378 and the saturation ramp at 459.
    std::uint32_t field_end = height * 7 / 10;
    std::uint32_t saturation_end = height * 85 / 100;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // A one-pixel-wide chart would divide by zero, so it takes u=0.
            float u = width > 1 ? float(x) / float(width - 1) : 0.0f;
            rgb c;
            if (y < field_end) {
                float l = 0.9f - 0.8f * (field_end > 1 ? float(y) / float(field_end - 1) : 0.0f);
                c = from_hue_lightness(u, l, 1.0f);
            } else if (y < saturation_end) {
                c = from_hue_lightness(0.05f, 0.6f, u); // skin-like hue, grey to saturated
            } else {
                c = {u, u, u};
            }
            std::uint8_t* p = img.rgba8.data() + (std::size_t(y) * width + x) * 4;
            p[0] = to_byte(c.r);
            p[1] = to_byte(c.g);
            p[2] = to_byte(c.b);
        }
    }
    return img;
}

} // namespace aehost
