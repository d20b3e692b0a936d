#include "resources/generator/wheel_image.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace vx1::builtin {

namespace {

constexpr double pi = 3.14159265358979323846;
// The handle travels up to about 322 pixels from the centre; the disc reaches
// a little beyond so that the handle ring sits on colour at full strength.
constexpr double disc_radius = 331.0;
// Angular resolution at which the theme's table is rebuilt for the picture.
constexpr std::size_t angle_steps = 1440;
// Base wheel colour: HSL with this lightness and saturation at the rim.
constexpr double base_lightness = 0.56;
constexpr double rim_saturation = 0.62;

tColorARGB base_colour(double hue_degrees, double radius_fraction)
{
    float r, g, b;
    tintset_v1::hcl2rgb(static_cast<float>(hue_degrees), static_cast<float>(rim_saturation * radius_fraction),
                        static_cast<float>(base_lightness), r, g, b);
    return {1.0f, r, g, b};
}

unsigned char to_byte(double v)
{
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

struct pixel_ref {
    std::size_t index;   // into the RGBA buffer, in pixels
    double radius_frac;  // 0 at the centre, 1 at the disc's rim
    double hue;          // degrees, clockwise from straight up
    double coverage;     // anti-aliased disc edge
};

void png_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<char>*>(png_get_io_ptr(png));
    out->insert(out->end(), reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + length);
}

void png_flush_nothing(png_structp) {}

} // namespace

std::vector<unsigned char> draw_wheel(const tintset_v1& theme)
{
    const std::size_t n = wheel_image_size;
    const double centre = static_cast<double>(n) / 2.0;
    std::vector<unsigned char> rgba(n * n * 4, 0);

    // The effect uses the wheel angle clockwise from straight up (the editor's
    // angle runs the other way and is mirrored before it reaches the theme).
    std::vector<std::vector<pixel_ref>> by_angle(angle_steps);
    for (std::size_t y = 0; y < n; ++y) {
        for (std::size_t x = 0; x < n; ++x) {
            const double dx = static_cast<double>(x) + 0.5 - centre;
            const double dy = static_cast<double>(y) + 0.5 - centre;
            const double dist = std::sqrt(dx * dx + dy * dy);
            const double coverage = std::clamp(disc_radius + 0.5 - dist, 0.0, 1.0);
            if (coverage <= 0.0)
                continue;
            double hue = std::atan2(dx, -dy) * 180.0 / pi;
            if (hue < 0.0)
                hue += 360.0;
            const std::size_t step =
                static_cast<std::size_t>(std::lround(hue / 360.0 * angle_steps)) % angle_steps;
            by_angle[step].push_back({y * n + x, std::min(dist / disc_radius, 1.0), hue, coverage});
        }
    }

    for (std::size_t step = 0; step < angle_steps; ++step) {
        if (by_angle[step].empty())
            continue;
        const float angle = static_cast<float>(360.0 * static_cast<double>(step) / angle_steps);
        tintset_v1::lut_type graded(lut_init::identity);
        theme.apply_theme_luts(graded, angle, 1.0f);
        for (const pixel_ref& p : by_angle[step]) {
            const tColorARGB base = base_colour(p.hue, p.radius_frac);
            const tColorARGB full = graded.lookup(base);
            // Strength grows from the centre to the rim, as with the handle.
            const double s = p.radius_frac;
            unsigned char* px = &rgba[p.index * 4];
            px[0] = to_byte(base.r + (full.r - base.r) * s);
            px[1] = to_byte(base.g + (full.g - base.g) * s);
            px[2] = to_byte(base.b + (full.b - base.b) * s);
            px[3] = to_byte(p.coverage);
        }
    }
    return rgba;
}

std::vector<char> encode_png(const std::vector<unsigned char>& rgba, std::size_t width, std::size_t height)
{
    std::vector<char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba.data() + y * width * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, png_to_vector, png_flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace vx1::builtin
