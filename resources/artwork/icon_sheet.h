#pragma once
// Icon sheets of the editor's image buttons: four equal cells, left column
// normal and right column hovered, top row off and bottom row on.
#include "resources/artwork/canvas.h"

namespace vx1::artwork {

// Draws one glyph into a cell whose top-left corner is the origin, in the ink
// already set as the source.
using glyph_painter = void (*)(cairo_t* cr, double cell_width, double cell_height);

enum class sheet_style {
    live,     // off: grey, hovered: light; on: accent, hovered: light accent
    disabled, // one dim look in all four cells
};

// A sheet of width x height pixels. Odd sizes keep their fractional cells:
// the right column starts at width / 2 and the lower row at height / 2, where
// the button samples them, so every cell shows the same crisp glyph.
canvas draw_icon_sheet(int width, int height, glyph_painter paint, sheet_style style = sheet_style::live);

// The glyphs (cell sizes as in the sheets that use them).
void paint_power(cairo_t* cr, double w, double h);
void paint_close(cairo_t* cr, double w, double h);
void paint_reset(cairo_t* cr, double w, double h);
void paint_trash(cairo_t* cr, double w, double h);
void paint_question(cairo_t* cr, double w, double h);
void paint_folder_import(cairo_t* cr, double w, double h);
void paint_save(cairo_t* cr, double w, double h);
void paint_lut_export(cairo_t* cr, double w, double h);
void paint_step_back(cairo_t* cr, double w, double h);
void paint_step_forward(cairo_t* cr, double w, double h);

} // namespace vx1::artwork
