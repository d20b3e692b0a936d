#pragma once
// Text for the artwork: Liberation Sans found through fontconfig and drawn by
// cairo with fixed rendering options, so every machine makes the same pixels.
#include <cairo.h>

#include <string>

namespace vx1::artwork {

enum class weight { regular, bold };

// Selects the face and size on cr, with grey anti-aliasing and no hinting.
// Throws when fontconfig has no Liberation Sans of that weight (a fallback
// face would silently change the images).
void select_font(cairo_t* cr, weight w, double pixel_size);

// Width of text in the selected font (advance, not ink).
double text_advance(cairo_t* cr, const std::string& text);

// Draws text with its advance centred on cx and its baseline at y.
void show_centred(cairo_t* cr, const std::string& text, double cx, double baseline);

} // namespace vx1::artwork
