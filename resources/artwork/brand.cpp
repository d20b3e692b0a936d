/*
 * Draws the product's brand marks with cairo onto canvases. Both the small logo and the window
 * icon share one dial motif: a hue ring painted by paint_hue_ring with a round handle on it at a
 * fixed angle. The logo adds a two-weight word mark beside the dial and throws when it overflows
 * the width; the icon puts the dial on a rounded, vertically shaded tile whose margins and strokes
 * are scaled per pixel size.
 */
#include "resources/artwork/brand.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "resources/artwork/fonts.h"
#include "resources/artwork/hue_ring.h"

namespace vx1::artwork {

namespace {

// Where the dial's handle rests: clockwise from the top, as on the wheel.
constexpr double handle_degrees = 40.0;

void paint_dial_handle(cairo_t* cr, double cx, double cy, double radius, double dot, double outline)
{
    // Since y grows downward, x = cx + sin(a)·r and y = cy − cos(a)·r put the handle clockwise
    // from the top; at 40° and r = 10 it sits near (cx + 6.4, cy − 7.7).
    const double a = handle_degrees * pi / 180.0;
    const double hx = cx + std::sin(a) * radius, hy = cy - std::cos(a) * radius;
    cairo_arc(cr, hx, hy, dot, 0, 2 * pi);
    set_source(cr, palette::dial_handle);
    cairo_fill_preserve(cr);
    set_source(cr, rgb(0, 0, 0, 0.6));
    cairo_set_line_width(cr, outline);
    cairo_stroke(cr);
}

} // namespace

canvas draw_logo_small(int width, int height)
{
    canvas c(width, height);
    cairo_t* cr = c.cr();
    // The dial is pushed against the left edge; e.g. height 40 gives r = 17.5 and cx = 19.
    const double cy = height / 2.0, r = height / 2.0 - 2.5;
    const double cx = r + 1.5;
    paint_hue_ring(c, {cx, cy, r * 0.64, r, palette::ring_saturation, palette::ring_lightness});
    paint_dial_handle(cr, cx, cy, r * 0.82, r * 0.2, 1.2);

    const std::string strong = "Hue", light = "dial";
    const double size = height * 0.56;
    select_font(cr, weight::bold, size);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, "Hd", &ink);
    // Centres the ink of "Hd" on cy: y_bearing is negative for glyphs above the baseline, so the
    // baseline lands half the ink height below the centre.
    const double baseline = cy - ink.y_bearing - ink.height / 2;
    const double x0 = cx + r + height * 0.3;
    const double strong_width = text_advance(cr, strong);
    set_source(cr, palette::wordmark_strong);
    cairo_move_to(cr, x0, baseline);
    cairo_show_text(cr, strong.c_str());
    select_font(cr, weight::regular, size);
    set_source(cr, palette::wordmark_light);
    cairo_move_to(cr, x0 + strong_width, baseline);
    cairo_show_text(cr, light.c_str());
    if (x0 + strong_width + text_advance(cr, light) > width)
        throw std::runtime_error("logo_small.png: the word mark does not fit");
    return c;
}

canvas draw_window_icon(int size)
{
    canvas c(size, size);
    cairo_t* cr = c.cr();
    const double s = size;
    // Tile margins and strokes in whole pixels at the small sizes.
    const double margin = size <= 16 ? 0.5 : std::round(s / 32.0) + 0.5;
    rounded_rect(cr, margin, margin, s - 2 * margin, s - 2 * margin, s * 0.2);
    set_vertical_ramp(cr, margin, palette::tile_top, s - margin, palette::tile_bottom);
    cairo_fill_preserve(cr);
    set_source(cr, palette::tile_edge);
    cairo_set_line_width(cr, std::max(1.0, s / 64.0));
    cairo_stroke(cr);

    const double cx = s / 2, cy = s / 2;
    const double outer = s * (size <= 16 ? 0.40 : 0.36);
    // The floor of 2.6 pixels keeps the ring visible at the smallest sizes.
    const double thickness = std::max(2.6, s * (size <= 16 ? 0.17 : 0.13));
    paint_hue_ring(c, {cx, cy, outer - thickness, outer, palette::ring_saturation + 0.08, palette::ring_lightness});
    paint_dial_handle(cr, cx, cy, outer - thickness / 2, std::max(1.6, thickness * 0.62),
                      std::max(0.6, s / 96.0));
    return c;
}

} // namespace vx1::artwork
