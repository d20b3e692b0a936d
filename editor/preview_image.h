#pragma once
// What the preview does to the images it is handed: its own copy of each, the
// on-screen bitmap made from that copy, and the scale that fits an image into
// an area.
#include "framework/image.h"
#include "vstgui/vstgui.h"

namespace vx1 {

// The largest scale at which a w x h image fits into vw x vh.
double fit_scale(double w, double h, double vw, double vh) noexcept;

// Copies source into target, reusing target's buffer when it owns one of the
// right size and format. Rows keep their order (both bottom-up flags are
// equal after the copy). False, target emptied, when no buffer can be had.
bool copy_preview_image(image& target, const image& source);

// A bitmap of the image's pixels at scale factor 1: 8-bit components as they
// are, 16-bit ones scaled to 8 bits (full scale 65535 or the host's 32768),
// float ones times 255, clamped to 0..255 (NaN gives 0). Null for an empty
// image or an unknown format.
VSTGUI::SharedPointer<VSTGUI::CBitmap> make_preview_bitmap(const image& source);

} // namespace vx1
