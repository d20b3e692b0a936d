/*
 * Paints the editor's control images with cairo onto new canvases of the requested size. A button
 * background stacks two faces drawn by paint_face: a raised one described by the face_look raised
 * and a sunk one described by sunk. Panels, drop-down fields and the slider handle are painted
 * independently, and each painter returns its canvas once drawing is done.
 */
#include "resources/artwork/controls.h"

#include <algorithm>
#include <cmath>

namespace vx1::artwork {

namespace {

// Ramp colours from top to bottom, the outline colour, the line under the upper edge, and how far
// that line stays from each side.
struct face_look {
    colour top, bottom, edge;
    colour inner_line; // lit edge on the raised face, shadow on the sunk one
    double line_inset;
};

constexpr face_look raised{palette::face_top, palette::face_bottom, palette::face_edge, palette::face_highlight, 3.0};
constexpr face_look sunk{palette::pressed_top, palette::pressed_bottom, palette::pressed_edge,
                         palette::pressed_shadow, 2.0};

void paint_face(cairo_t* cr, double top, double w, double h, const face_look& look)
{
    // The half-pixel offsets put the 1-pixel outline on pixel centres, within rows top to top + h.
    rounded_rect(cr, 0.5, top + 0.5, w - 1, h - 1, 3.0);
    // The ramp runs from just inside the outline at the top to just inside it at the bottom.
    set_vertical_ramp(cr, top + 1, look.top, top + h - 1, look.bottom);
    cairo_fill_preserve(cr);
    set_source(cr, look.edge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // One line just under the upper edge: light catches a raised face there,
    // a sunk face shades it.
    set_source(cr, look.inner_line);
    cairo_move_to(cr, look.line_inset, top + 1.5);
    cairo_line_to(cr, w - look.line_inset, top + 1.5);
    cairo_stroke(cr);
}

} // namespace

canvas draw_button_background(int width, int height)
{
    canvas c(width, height);
    // A 44-pixel background gives two 22-pixel faces, at rows 0 and 22. The contact sheet picks
    // the pressed half by the same division.
    const double half = height / 2.0;
    paint_face(c.cr(), 0.0, width, half, raised);
    paint_face(c.cr(), half, width, half, sunk);
    return c;
}

canvas draw_panel(panel_kind kind)
{
    constexpr int size = 9;
    canvas c(size, size);
    cairo_t* cr = c.cr();
    const bool header = kind == panel_kind::header;
    rounded_rect(cr, 0.5, 0.5, size - 1, size - 1, 2.5);
    set_source(cr, header ? palette::header_fill : palette::panel_fill);
    cairo_fill_preserve(cr);
    set_source(cr, header ? palette::header_edge : palette::panel_edge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Only the plain panel goes without the lit row.
    if (kind != panel_kind::plain) {
        // One lit row under the top edge, ending before the rounded corners.
        set_source(cr, header ? palette::header_highlight : palette::panel_highlight);
        // Covers pixels 2 to 6 of row 1 on the 9 x 9 canvas.
        cairo_rectangle(cr, 2.0, 1.0, size - 4.0, 1.0);
        cairo_fill(cr);
    }
    return c;
}

canvas draw_menu_field(int width, int height, bool open)
{
    canvas c(width, height);
    cairo_t* cr = c.cr();
    // Arrow part: the rightmost 17 logical units.
    const double arrow_left = width - 34.0;
    const double w = width, h = height;
    auto outline = [&] { rounded_rect(cr, 1, 1, w - 2, h - 2, 6.0); };

    outline();
    set_source(cr, open ? palette::field_open_fill : palette::field_fill);
    cairo_fill(cr);

    cairo_save(cr);
    outline();
    // The clip keeps the open arrow fill and the top shadow inside the rounded outline.
    cairo_clip(cr);
    if (open) {
        cairo_rectangle(cr, arrow_left, 0, w - arrow_left, h);
        set_source(cr, palette::field_open_arrow_fill);
        cairo_fill(cr);
    }
    // An inset field: a soft shadow under the top edge...
    cairo_set_line_width(cr, 2.0);
    set_source(cr, rgb(0, 0, 0, 0.35));
    cairo_move_to(cr, 4, 3);
    cairo_line_to(cr, w - 4, 3);
    cairo_stroke(cr);
    cairo_restore(cr);

    // ...its rim...
    outline();
    set_source(cr, open ? palette::field_open_edge : palette::field_edge);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    // ...and light on the panel just below it.
    if (!open) {
        set_source(cr, palette::field_lip);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, 7, h - 0.5);
        cairo_line_to(cr, w - 7, h - 0.5);
        cairo_stroke(cr);
    }

    set_source(cr, palette::field_divider);
    // The divider is 2 pixels wide and stops 9 pixels short of the top and the bottom.
    cairo_rectangle(cr, arrow_left, 9, 2, h - 18);
    cairo_fill(cr);

    // The arrow is centred in its part and moved 1 pixel right: for 370 by 44 that is (354, 22).
    const double ax = arrow_left + (w - arrow_left) / 2 + 1, ay = h / 2;
    set_source(cr, open ? palette::glyph_hovered : palette::glyph);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, ax - 5.5, ay - 2.8);
    cairo_line_to(cr, ax, ay + 2.8);
    cairo_line_to(cr, ax + 5.5, ay - 2.8);
    cairo_stroke(cr);
    return c;
}

canvas draw_slider_handle(int width, int height)
{
    canvas c(width, height);
    cairo_t* cr = c.cr();
    // The radius leaves 3.5 pixels for the shadow and outline: 40 x 40 gives r = 16.5.
    const double cx = width / 2.0, cy = height / 2.0, r = std::min(width, height) / 2.0 - 3.5;

    // Soft shadow below, so the knob lifts off the track.
    cairo_arc(cr, cx, cy + 1.5, r + 1.2, 0, 2 * pi);
    set_source(cr, rgb(0, 0, 0, 0.35));
    cairo_fill(cr);

    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
    set_vertical_ramp(cr, cy - r, palette::knob_top, cy + r, palette::knob_bottom);
    cairo_fill_preserve(cr);
    set_source(cr, palette::knob_edge);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    // A lit rim on the upper side.
    cairo_arc(cr, cx, cy, r - 2.0, pi * 1.15, pi * 1.85);
    set_source(cr, rgb(255, 255, 255, 0.45));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    cairo_arc(cr, cx, cy, 3.2, 0, 2 * pi);
    set_source(cr, palette::knob_dimple);
    cairo_fill(cr);
    return c;
}

} // namespace vx1::artwork
