#pragma once
// A cairo image surface with its drawing context, owned together.
#include <cairo.h>

#include <string>
#include <vector>

#include "resources/artwork/palette.h"

namespace vx1::artwork {

inline constexpr double pi = 3.14159265358979323846;

class canvas {
public:
    // A transparent ARGB image of width x height pixels.
    canvas(int width, int height);
    ~canvas();
    canvas(canvas&& other) noexcept;
    canvas& operator=(canvas&& other) noexcept;
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }

    // PNG file bytes (8-bit RGBA, straight alpha); throws on failure.
    std::vector<unsigned char> png() const;

    // Straight-alpha RGBA bytes, rows top to bottom.
    std::vector<unsigned char> rgba() const;

private:
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

void set_source(cairo_t* cr, const colour& c);

// A vertical linear ramp from top colour at y0 to bottom colour at y1.
void set_vertical_ramp(cairo_t* cr, double y0, const colour& top, double y1, const colour& bottom);

// Path of a rectangle with rounded corners (radius clamped to fit).
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Writes bytes to path whole or not at all, as the tools write their files
// (a FIFO or a descriptor such as /dev/stdout as it is).
void write_file(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace vx1::artwork
