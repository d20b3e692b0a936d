/*
 * Carries colours between the working colour space and the viewer's, either through a lookup grid
 * or through a host world. fill_identity_grid writes the grid that the host transforms once.
 * convert_colour_on_grid maps a colour back by finding the nearest transformed entry and taking
 * the identity colour at that same index. convert_image_through_viewer copies an image into a
 * temporary host world of the same pixel layout, transforms that world in place with the viewer,
 * and copies the rows back.
 */
#include "aex_plugins/colour_grid.h"

#include <cstring>
#include <limits>

namespace vx1 {

void fill_identity_grid(PF_PixelFloat* pixels)
{
    std::memset(static_cast<void*>(pixels), 0, colour_grid_entries * sizeof(PF_PixelFloat));
    // An entry's index is r·324 + g·18 + b, because blue varies fastest; for example, r 1, g 2, b
    // 3 sits at index 363 with red 15/255.
    std::size_t k = 0;
    for (int r = 0; r < colour_grid_levels; ++r)
        for (int g = 0; g < colour_grid_levels; ++g)
            for (int b = 0; b < colour_grid_levels; ++b)
                pixels[k++] = {1.0f, float(r * colour_grid_step) * byte_to_unit,
                               float(g * colour_grid_step) * byte_to_unit,
                               float(b * colour_grid_step) * byte_to_unit};
}

void convert_colour_on_grid(const PF_PixelFloat* display_grid, tColorARGB& colour)
{
    // The distance is squared Euclidean in display space. The strict < keeps the first of equal
    // entries, and if no entry compares smaller (all NaN), the result is entry 0, which is black.
    float best = std::numeric_limits<float>::max();
    std::size_t best_k = 0;
    for (std::size_t k = 0; k < colour_grid_entries; ++k) {
        const PF_PixelFloat& p = display_grid[k];
        float dg = colour.g - p.green, dr = colour.r - p.red, db = colour.b - p.blue;
        float d = (dg * dg + dr * dr) + db * db;
        if (d < best) {
            best = d;
            best_k = k;
        }
    }
    int levels = colour_grid_levels;
    // Inverts the grid order: best_k 1000 gives r 3, g 55 % 18 = 1 and b 10, that is red 45/255,
    // green 15/255 and blue 150/255.
    int r = int(best_k) / (levels * levels), g = int(best_k) / levels % levels, b = int(best_k) % levels;
    colour.r = float(r * colour_grid_step) * byte_to_unit;
    colour.g = float(g * colour_grid_step) * byte_to_unit;
    colour.b = float(b * colour_grid_step) * byte_to_unit;
}

namespace {

// The host world that holds pixels of the image's format unchanged: 8-bit
// and host 16-bit ARGB, and float ARGB (the preview's format) in a 32-bit
// world, whose pixels are the same four floats.
bool world_type_for(image_format format, AEGP_WorldType& type, std::size_t& pixel_size)
{
    switch (format) {
    case image_format::argb8: type = AEGP_WorldType_8, pixel_size = sizeof(PF_Pixel8); return true;
    case image_format::argb16_host: type = AEGP_WorldType_16, pixel_size = sizeof(PF_Pixel16); return true;
    case image_format::argb_float: type = AEGP_WorldType_32, pixel_size = sizeof(PF_PixelFloat); return true;
    default: return false;
    }
}

} // namespace

bool convert_image_through_viewer(layer_frame_grabber& grabber, image& img)
{
    AEGP_WorldType type = AEGP_WorldType_NONE;
    std::size_t pixel_size = 0;
    // Null data or an unsupported format returns false before any world is made, so img is left
    // untouched.
    if (!img.data || !world_type_for(img.format, type, pixel_size))
        return false;
    const AEGP_WorldSuite3* worlds = grabber.suites().WorldSuite3();
    const PF_ColorSettingsSuite3* colours = grabber.suites().ColorSettingsSuite3();
    AEGP_WorldH world = nullptr;
    // The world has the image's size and the depth that matches its format, so pixels can be
    // copied byte for byte.
    if (worlds->AEGP_New(0, type, A_long(img.width), A_long(img.height), &world) != A_Err_NONE || !world)
        return false;
    A_u_long row_bytes = 0;
    std::uint8_t* base = nullptr;
    A_Err err = worlds->AEGP_GetRowBytes(world, &row_bytes);
    if (!err) {
        // The base-address call must match the world's depth, which is why there is one branch per
        // type.
        if (type == AEGP_WorldType_16) {
            PF_Pixel16* p = nullptr;
            err = worlds->AEGP_GetBaseAddr16(world, &p);
            base = reinterpret_cast<std::uint8_t*>(p);
        } else if (type == AEGP_WorldType_32) {
            PF_PixelFloat* p = nullptr;
            err = worlds->AEGP_GetBaseAddr32(world, &p);
            base = reinterpret_cast<std::uint8_t*>(p);
        } else {
            PF_Pixel8* p = nullptr;
            err = worlds->AEGP_GetBaseAddr8(world, &p);
            base = reinterpret_cast<std::uint8_t*>(p);
        }
    }
    std::size_t copy_bytes = std::size_t(img.width) * pixel_size;
    // Image rows are copied at their packed width into world rows of row_bytes. A world row
    // shorter than that would overrun, so the world is released and false is returned.
    if (err || !base || row_bytes < copy_bytes) {
        worlds->AEGP_Dispose(world);
        return false;
    }
    for (std::uint64_t i = 0; i < img.height; ++i)
        std::memcpy(base + i * row_bytes, img.row(i), copy_bytes);
    // Source and destination are the same world, so the transform runs in place.
    PF_Err xform = colours->PF_XformWorkingToViewColorSpace(grabber.viewer(), world, world);
    // Rows are copied back whatever the transform returned; only the return value reports a
    // failure.
    for (std::uint64_t i = 0; i < img.height; ++i)
        std::memcpy(img.row(i), base + i * row_bytes, copy_bytes);
    worlds->AEGP_Dispose(world);
    return xform == PF_Err_NONE;
}

} // namespace vx1
