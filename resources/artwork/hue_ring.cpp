#include "resources/artwork/hue_ring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vx1::artwork {

namespace {

constexpr double pi = 3.14159265358979323846;
// Samples per pixel side for the edge coverage.
constexpr int supersample = 4;

double hue_channel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void hsl_to_rgb(double hue_degrees, double s, double l, double& r, double& g, double& b)
{
    const double h = hue_degrees / 360.0;
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    r = hue_channel(p, q, h + 1.0 / 3);
    g = hue_channel(p, q, h);
    b = hue_channel(p, q, h - 1.0 / 3);
}

} // namespace

void paint_hue_ring(canvas& target, const ring_shape& ring)
{
    canvas layer(target.width(), target.height());
    cairo_surface_t* s = layer.surface();
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < target.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < target.width(); ++x) {
            int inside = 0;
            for (int sy = 0; sy < supersample; ++sy)
                for (int sx = 0; sx < supersample; ++sx) {
                    const double px = x + (sx + 0.5) / supersample - ring.cx;
                    const double py = y + (sy + 0.5) / supersample - ring.cy;
                    const double d = std::sqrt(px * px + py * py);
                    inside += (d >= ring.inner && d <= ring.outer) ? 1 : 0;
                }
            if (inside == 0)
                continue;
            const double dx = x + 0.5 - ring.cx, dy = y + 0.5 - ring.cy;
            double hue = std::atan2(dx, -dy) * 180.0 / pi;
            if (hue < 0)
                hue += 360.0;
            double r, g, b;
            hsl_to_rgb(hue, ring.saturation, ring.lightness, r, g, b);
            const double a = ring.opacity * inside / double(supersample * supersample);
            auto premultiplied = [a](double v) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255.0));
            };
            row[x] = (static_cast<std::uint32_t>(std::lround(a * 255.0)) << 24) | (premultiplied(r) << 16) |
                     (premultiplied(g) << 8) | premultiplied(b);
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_save(target.cr());
    cairo_set_source_surface(target.cr(), s, 0, 0);
    cairo_paint(target.cr());
    cairo_restore(target.cr());
}

} // namespace vx1::artwork
