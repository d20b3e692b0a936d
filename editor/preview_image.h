#pragma once
// What the preview does to the images it is handed: its own copy of each, the
// on-screen bitmap made from that copy, and the scale that fits an image into
// an area.
#include <cstdint>

#include "framework/image.h"
#include "framework/row_workers.h"
#include "vstgui/vstgui.h"

namespace vx1 {

// The largest scale at which a w x h image fits into vw x vh.
double fit_scale(double w, double h, double vw, double vh) noexcept;

// Copies source into target, reusing target's buffer when it owns one of the
// right size and format. Rows keep their order (both bottom-up flags are
// equal after the copy). False, target emptied, when no buffer can be had.
// With workers, bands of rows are copied on them.
bool copy_preview_image(image& target, const image& source, row_workers* workers = nullptr);

// A bitmap of the image's pixels at scale factor 1: 8-bit components as they
// are, 16-bit ones scaled to 8 bits (full scale 65535 or the host's 32768),
// float ones times 255, clamped to 0..255 (NaN gives 0). Null for an empty
// image or an unknown format. With workers, bands of rows are converted on
// them. A bitmap to reuse of the image's pixel size gets the pixels instead of
// a new one (a new bitmap of that size is a large allocation, cleared, for
// every image); nobody else may be drawing it.
VSTGUI::SharedPointer<VSTGUI::CBitmap> make_preview_bitmap(const image& source, row_workers* workers = nullptr,
                                                          VSTGUI::CBitmap* reuse = nullptr);

// One row of float ARGB pixels (16 bytes each) to bytes: at[0..3] are the
// places of A, R, G and B within each 4-byte pixel. Each component times 255,
// clamped to 0..255 (NaN gives 0), truncated. The SSE2 form for the bitmaps'
// B, G, R, A order gives exactly the bytes of the portable form, its reference.
void convert_float_row(const std::uint8_t* row, std::uint64_t width, const int at[4], std::uint8_t* out);
void convert_float_row_portable(const std::uint8_t* row, std::uint64_t width, const int at[4], std::uint8_t* out);

} // namespace vx1
