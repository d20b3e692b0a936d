/*
 * Draws 2 x 2 sheets of button glyphs with cairo and holds the painters that fill one cell each.
 * draw_icon_sheet picks each cell's ink, clips and translates to the cell, and hands the painter a
 * context whose origin is the cell corner. A painter therefore needs only the cell size. Painters
 * draw in the source already set and may leave pen, font or transform changes behind; the sheet's
 * per-cell save and restore discard them.
 */
#include "resources/artwork/icon_sheet.h"

#include <cmath>

#include "resources/artwork/fonts.h"

namespace vx1::artwork {

namespace {

// Strokes at twice the logical size: 1.2 units on screen.
constexpr double stroke = 2.4;

double rad(double degrees)
{
    return degrees * pi / 180.0;
}

// Round caps make a stroke reach half the pen width past its end point; the arrow glyphs allow for
// this.
void round_pen(cairo_t* cr, double width = stroke)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// A filled arrow head with its tip at (x, y), pointing along angle (radians).
void arrow_head(cairo_t* cr, double x, double y, double angle, double length, double half_width)
{
    // (-uy, ux) is perpendicular to the direction. Pointing down (angle pi/2) gives ux = 0 and uy
    // = 1, so the base corners land at (x - half_width, y - length) and (x + half_width, y -
    // length).
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double bx = x - ux * length, by = y - uy * length;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, bx - uy * half_width, by + ux * half_width);
    cairo_line_to(cr, bx + uy * half_width, by - ux * half_width);
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace

canvas draw_icon_sheet(int width, int height, glyph_painter paint, sheet_style style)
{
    canvas c(width, height);
    cairo_t* cr = c.cr();
    // Cells keep fractional sizes: width 45 gives cw = 22.5, and the right column starts at x =
    // 22.5.
    const double cw = width / 2.0, ch = height / 2.0;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const bool on = row == 1, hovered = column == 1;
            colour ink = on ? (hovered ? palette::accent_hovered : palette::accent)
                            : (hovered ? palette::glyph_hovered : palette::glyph);
            if (style == sheet_style::disabled)
                ink = palette::glyph_disabled;
            // The clip keeps a glyph out of its neighbours. The restore drops the clip, the
            // translation and whatever state the painter changed before the next cell.
            cairo_save(cr);
            cairo_rectangle(cr, column * cw, row * ch, cw, ch);
            cairo_clip(cr);
            cairo_translate(cr, column * cw, row * ch);
            set_source(cr, ink);
            paint(cr, cw, ch);
            cairo_restore(cr);
        }
    }
    return c;
}

void paint_power(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h / 2 + 0.8, r = 8.5;
    round_pen(cr);
    cairo_new_sub_path(cr);
    // In cairo's y-down space, angles grow clockwise. Running from -52 to 232 degrees leaves a
    // 76-degree gap centred on the top, where the bar stands.
    cairo_arc(cr, cx, cy, r, rad(-90 + 38), rad(270 - 38));
    cairo_stroke(cr);
    line(cr, cx, cy - r - 1.6, cx, cy - 1.8);
}

void paint_close(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h / 2, s = 6.2;
    round_pen(cr, 2.6);
    line(cr, cx - s, cy - s, cx + s, cy + s);
    line(cr, cx - s, cy + s, cx + s, cy - s);
}

void paint_reset(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h / 2 + 0.6, r = 7.8;
    const double start = rad(-58), end = rad(242);
    round_pen(cr);
    cairo_new_sub_path(cr);
    // The arc starts 14 degrees past the head's position to make room for the head. It runs
    // clockwise to 242 degrees, leaving the top open.
    cairo_arc(cr, cx, cy, r, start + rad(14), end);
    cairo_stroke(cr);
    // The head sits at the open end near the top and points against the
    // arc's drawing direction: the arrow turns counter-clockwise.
    const double tx = cx + r * std::cos(start), ty = cy + r * std::sin(start);
    // A point moving clockwise at angle t heads along t + 90 degrees, so t - 90 is the reverse.
    // The tip is pushed 1.2 units further that way.
    const double travel = start - pi / 2;
    arrow_head(cr, tx + 1.2 * std::cos(travel), ty + 1.2 * std::sin(travel), travel, 5.6, 3.6);
}

void paint_trash(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, top = h / 2 - 9.6;
    round_pen(cr, 2.2);
    // Lid and its grip.
    line(cr, cx - 8.4, top + 3.8, cx + 8.4, top + 3.8);
    cairo_move_to(cr, cx - 3.1, top + 3.8);
    cairo_line_to(cr, cx - 3.1, top + 0.9);
    cairo_line_to(cr, cx + 3.1, top + 0.9);
    cairo_line_to(cr, cx + 3.1, top + 3.8);
    cairo_stroke(cr);
    // Tapered bin.
    cairo_move_to(cr, cx - 6.3, top + 6.8);
    cairo_line_to(cr, cx - 5.3, top + 19.0);
    cairo_line_to(cr, cx + 5.3, top + 19.0);
    cairo_line_to(cr, cx + 6.3, top + 6.8);
    cairo_stroke(cr);
    round_pen(cr, 1.8);
    line(cr, cx - 2.0, top + 9.6, cx - 1.8, top + 15.8);
    line(cr, cx + 2.0, top + 9.6, cx + 1.8, top + 15.8);
}

void paint_question(cairo_t* cr, double w, double h)
{
    select_font(cr, weight::bold, 19.0);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, "?", &ink);
    // Centre the ink, not the advance: the mark is narrower than its box.
    cairo_move_to(cr, (w - ink.width) / 2 - ink.x_bearing, (h - ink.height) / 2 - ink.y_bearing);
    cairo_show_text(cr, "?");
}

void paint_folder_import(cairo_t* cr, double w, double h)
{
    const double l = w / 2 - 10.5, r = w / 2 + 10.5, t = h / 2 - 8.3, b = h / 2 + 8.7;
    round_pen(cr, 2.2);
    cairo_move_to(cr, l, b);
    cairo_line_to(cr, l, t);
    cairo_line_to(cr, l + 6.0, t);
    cairo_line_to(cr, l + 8.2, t + 2.6);
    cairo_line_to(cr, r, t + 2.6);
    cairo_line_to(cr, r, b);
    cairo_close_path(cr);
    cairo_stroke(cr);
    // Arrow into the folder.
    const double cx = w / 2, ay0 = t + 6.2, ay1 = b - 2.8;
    round_pen(cr, 2.0);
    // The head's base lies at ay1 - 4.0. The shaft ends at ay1 - 2.0, and its round cap of radius
    // 1.0 reaches ay1 - 1.0, still hidden inside the head.
    line(cr, cx, ay0, cx, ay1 - 2.0);
    arrow_head(cr, cx, ay1 + 0.6, pi / 2, 4.6, 3.4);
}

void paint_save(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, l = cx - 9.5, r = cx + 9.5, t = h / 2 - 9.8, b = h / 2 + 9.3;
    round_pen(cr, 2.2);
    // Tray.
    cairo_move_to(cr, l, b - 5.5);
    cairo_line_to(cr, l, b);
    cairo_line_to(cr, r, b);
    cairo_line_to(cr, r, b - 5.5);
    cairo_stroke(cr);
    // Arrow down into it.
    line(cr, cx, t, cx, b - 6.5);
    // A tip at b - 3.2 with length 5.4 puts the base at b - 8.6, above the shaft's end at b - 6.5,
    // so the shaft ends inside the head.
    arrow_head(cr, cx, b - 3.2, pi / 2, 5.4, 4.2);
}

void paint_lut_export(cairo_t* cr, double w, double h)
{
    select_font(cr, weight::bold, 15.0);
    const char* label = "LUT";
    cairo_text_extents_t ink;
    cairo_text_extents(cr, label, &ink);
    const double arrow_gap = 5.0, arrow_width = 12.0;
    const double group = ink.width + arrow_gap + arrow_width;
    const double left = (w - group) / 2;
    const double baseline = (h - ink.height) / 2 - ink.y_bearing;
    cairo_move_to(cr, left - ink.x_bearing, baseline);
    cairo_show_text(cr, label);
    // An arrow leaving to the right, as high as the capitals' middle.
    const double mid = baseline + ink.y_bearing + ink.height / 2;
    const double ax = left + ink.width + arrow_gap;
    round_pen(cr, 2.2);
    // The shaft stops 4.0 short of the tip. A 5.0-long head starts at ax + 7.0, which covers the
    // shaft's end at ax + 8.0 and its cap.
    line(cr, ax, mid, ax + arrow_width - 4.0, mid);
    arrow_head(cr, ax + arrow_width, mid, 0.0, 5.0, 3.6);
}

// Undo and redo are drawn at their pixel size (scale 1): solid shapes on
// whole pixels stay crisp where strokes would blur.
void paint_step_back(cairo_t* cr, double w, double h)
{
    const double cy = h / 2;
    cairo_move_to(cr, 1.0, cy);
    cairo_line_to(cr, 5.0, cy - 3.5);
    cairo_line_to(cr, 5.0, cy + 3.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    // This one-unit-tall bar runs from x = 4, under the triangle's base, to w - 1. With an odd h
    // such as 15, cy = 7.5 and the bar fills exactly pixel row 7.
    cairo_rectangle(cr, 4.0, cy - 0.5, w - 5.0, 1.0);
    cairo_fill(cr);
}

void paint_step_forward(cairo_t* cr, double w, double h)
{
    // Mapping x to w - x mirrors the back glyph, which is then reused as is.
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
    paint_step_back(cr, w, h);
}

} // namespace vx1::artwork
