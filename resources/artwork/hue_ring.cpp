/*
 * Builds a hue ring in a scratch layer by writing cairo's image memory directly, then paints that
 * layer onto the target. Each pixel's coverage comes from a 4 x 4 grid of samples tested against
 * the two radii. Its colour comes from the theme conversion at the pixel centre, so the edge
 * softens without shifting hue.
 */
#include "resources/artwork/hue_ring.h"

#include "theme/tintset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vx1::artwork {

namespace {

// Samples per pixel side for the edge coverage.
constexpr int supersample = 4;

} // namespace

void paint_hue_ring(canvas& target, const ring_shape& ring)
{
    canvas layer(target.width(), target.height());
    cairo_surface_t* s = layer.surface();
    // The flush here and the mark_dirty after the loop bracket the direct writes. Without them
    // cairo could have drawing still pending on the surface, or keep cached data that ignores the
    // new bytes.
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
            // atan2(dx, -dy) puts 0 degrees straight up and 90 to the right, so hue turns
            // clockwise from red at the top.
            double hue = std::atan2(dx, -dy) * 180.0 / pi;
            if (hue < 0)
                hue += 360.0;
            // The theme's own colour conversion, as the built-in wheel uses it.
            float r, g, b;
            tintset_v1::hcl2rgb(static_cast<float>(hue), static_cast<float>(ring.saturation),
                                static_cast<float>(ring.lightness), r, g, b);
            // For example, 8 of 16 samples at opacity 0.9 give a = 0.45 and an alpha byte of 115.
            // Each channel is scaled by the same a, because cairo's ARGB32 words hold
            // premultiplied colour.
            const double a = ring.opacity * inside / double(supersample * supersample);
            auto premultiplied = [a](float v) {
                return static_cast<std::uint32_t>(std::lround(std::clamp<double>(v, 0.0, 1.0) * a * 255.0));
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
