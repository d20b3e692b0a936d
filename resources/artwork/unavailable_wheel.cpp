#include "resources/artwork/unavailable_wheel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "resources/artwork/fonts.h"
#include "resources/artwork/hue_ring.h"

namespace vx1::artwork {

namespace {

// Same disc as the built-in theme's wheel (331 of 339 pixels), so switching
// between a theme and this picture does not make the wheel jump.
constexpr double disc_fraction = 331.0 / 339.0;

} // namespace

notice_text english_notice()
{
    return {"Theme not available", "Select or import a theme"};
}

notice_text german_notice()
{
    return {"Theme nicht verf\xC3\xBC" "gbar", "Theme ausw\xC3\xA4hlen oder importieren"};
}

canvas draw_unavailable_wheel(int size, const notice_text& text)
{
    canvas c(size, size);
    cairo_t* cr = c.cr();
    const double cx = size / 2.0, cy = size / 2.0;
    const double disc = size / 2.0 * disc_fraction;

    cairo_pattern_t* shade = cairo_pattern_create_radial(cx, cy, 0, cx, cy, disc);
    const colour& in = palette::wheel_disc_centre;
    const colour& out = palette::wheel_disc_rim;
    cairo_pattern_add_color_stop_rgb(shade, 0, in.r, in.g, in.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, out.r, out.g, out.b);
    cairo_arc(cr, cx, cy, disc, 0, 2 * pi);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    // A ghost of the hue ring at the rim: the wheel is there, its colours are not.
    const double band = size * 0.026;
    paint_hue_ring(c, {cx, cy, disc - band, disc, 0.22, 0.36, 0.9});

    const double field = disc - band;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Rings at a quarter, half and three quarters of the strength range.
    set_source(cr, palette::graticule);
    cairo_set_line_width(cr, 2.0);
    for (double f : {0.25, 0.5, 0.75}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, field * f, 0, 2 * pi);
    }
    cairo_stroke(cr);
    // Cross through the centre and ticks every 10 degrees inside the ring.
    set_source(cr, palette::graticule_faint);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, cx - field, cy);
    cairo_line_to(cr, cx + field, cy);
    cairo_move_to(cr, cx, cy - field);
    cairo_line_to(cr, cx, cy + field);
    cairo_stroke(cr);
    set_source(cr, palette::graticule);
    for (int degrees = 0; degrees < 360; degrees += 10) {
        const double a = degrees * pi / 180.0;
        const double length = degrees % 30 == 0 ? 16.0 : 8.0;
        cairo_move_to(cr, cx + std::sin(a) * field, cy - std::cos(a) * field);
        cairo_line_to(cr, cx + std::sin(a) * (field - length), cy - std::cos(a) * (field - length));
    }
    cairo_stroke(cr);

    set_source(cr, palette::wheel_rim_edge);
    cairo_set_line_width(cr, 2.0);
    cairo_arc(cr, cx, cy, disc - 1.0, 0, 2 * pi);
    cairo_stroke(cr);

    // The notice: title above the centre, hint below, with the centre itself
    // left clear for the pad's handle ring, which rests there.
    const double title_size = size * 0.053, hint_size = size * 0.035;
    select_font(cr, weight::bold, title_size);
    const double title_width = text_advance(cr, text.title);
    select_font(cr, weight::regular, hint_size);
    const double hint_width = text_advance(cr, text.hint);
    const double title_baseline = cy - size * 0.04, hint_baseline = cy + size * 0.075;
    const double plate_width = std::max(title_width, hint_width) + size * 0.09;
    const double plate_top = title_baseline - title_size * 1.35;
    const double plate_bottom = hint_baseline + hint_size * 0.85;
    if (plate_width > 2 * std::sqrt(field * field - std::pow(cy - plate_top, 2)))
        throw std::runtime_error("theme-unavailable wheel: the notice does not fit into the wheel");
    rounded_rect(cr, cx - plate_width / 2, plate_top, plate_width, plate_bottom - plate_top, size * 0.02);
    set_source(cr, palette::notice_plate);
    cairo_fill(cr);

    select_font(cr, weight::bold, title_size);
    set_source(cr, palette::notice_title);
    show_centred(cr, text.title, cx, title_baseline);
    select_font(cr, weight::regular, hint_size);
    set_source(cr, palette::notice_hint);
    show_centred(cr, text.hint, cx, hint_baseline);
    return c;
}

} // namespace vx1::artwork
