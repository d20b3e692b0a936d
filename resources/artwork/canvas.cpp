/*
 * Implements canvas, which owns one ARGB32 cairo image surface and the context drawing on it, plus
 * small cairo helpers for sources, ramps and rounded paths. A canvas is made transparent, drawn on
 * through cr(), and exported either as PNG bytes or as straight-alpha RGBA bytes; write_file then
 * stores such bytes. Moves hand both pointers over, so each surface and context is destroyed
 * exactly once.
 */
#include "resources/artwork/canvas.h"

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace vx1::artwork {

canvas::canvas(int width, int height)
    : width_(width), height_(height)
{
    // A failed surface is checked before a context is made on it; the constructor throws, so no
    // half-built canvas exists.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " image");
    cr_ = cairo_create(surface_);
}

canvas::~canvas()
{
    // Null after a move, so a moved-from canvas destroys nothing.
    if (cr_)
        cairo_destroy(cr_);
    if (surface_)
        cairo_surface_destroy(surface_);
}

canvas::canvas(canvas&& other) noexcept
    : width_(other.width_), height_(other.height_),
      surface_(std::exchange(other.surface_, nullptr)), cr_(std::exchange(other.cr_, nullptr))
{
}

canvas& canvas::operator=(canvas&& other) noexcept
{
    // Swapping hands this canvas's old surface and context to other, whose destructor releases
    // them.
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(surface_, other.surface_);
    std::swap(cr_, other.cr_);
    return *this;
}

namespace {

// Called by cairo once per chunk of encoded PNG data; appends each chunk in order to the vector
// passed as closure.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::vector<unsigned char> canvas::png() const
{
    // Flushing makes pending drawing reach the surface before it is encoded or read.
    cairo_surface_flush(surface_);
    std::vector<unsigned char> out;
    if (cairo_surface_write_to_png_stream(surface_, append_bytes, &out) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode a PNG image");
    return out;
}

std::vector<unsigned char> canvas::rgba() const
{
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Rows may be padded, so each row starts at y·stride rather than y·width·4.
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<unsigned char> out(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            // ARGB32 pixels are native-endian 32-bit words: alpha in the top byte, then red, green
            // and blue.
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned char* o = &out[(static_cast<std::size_t>(y) * width_ + x) * 4];
            // cairo keeps premultiplied colour; undo it with rounding.
            auto straight = [a](unsigned v) -> unsigned char {
                // Rounds v·255/a; e.g. a = 128 and stored 64 gives (16320 + 64) / 128 = 128. Fully
                // transparent pixels become 0, and the cap keeps rounding at 255.
                return a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (v * 255 + a / 2) / a));
            };
            o[0] = straight((p >> 16) & 0xff);
            o[1] = straight((p >> 8) & 0xff);
            o[2] = straight(p & 0xff);
            o[3] = static_cast<unsigned char>(a);
        }
    }
    return out;
}

void set_source(cairo_t* cr, const colour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void set_vertical_ramp(cairo_t* cr, double y0, const colour& top, double y1, const colour& bottom)
{
    cairo_pattern_t* ramp = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(ramp, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(ramp, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, ramp);
    // The source keeps its own reference to the pattern, so dropping ours here does not free it.
    cairo_pattern_destroy(ramp);
}

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // The radius is clamped to half the shorter side, e.g. w 10, h 4, radius 5 gives 2, and never
    // below 0.
    const double r = std::max(0.0, std::min(radius, std::min(w, h) / 2));
    constexpr double quarter = 1.5707963267948966;
    // A new sub-path keeps any current point from being joined to the first arc by a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -quarter, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, quarter);
    cairo_arc(cr, x + r, y + h - r, r, quarter, 2 * quarter);
    cairo_arc(cr, x + r, y + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::string error;
    // The failure text from write_whole_file becomes the exception's message.
    if (!write_whole_file(path_from_utf8(path), bytes.data(), bytes.size(), error))
        throw std::runtime_error(error);
}

} // namespace vx1::artwork
