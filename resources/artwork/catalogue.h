#pragma once
// Every image the editor and the window use, with its pixel size and how the
// editor loads it. The build writes each one as "<name>" into its artwork
// folder, and the window icon also as "vx_icon.ico".
#include <functional>
#include <string>
#include <vector>

#include "resources/artwork/canvas.h"

namespace vx1::artwork {

enum class image_role {
    button_background, // both halves, scale 1
    icon_sheet,        // 2 x 2 cells
    panel,             // nine-part source, scale 1
    picture,           // drawn whole
    window_icon,
};

struct image_entry {
    std::string name; // resource and file name, lower case
    int width;
    int height;
    double scale;     // the scale factor the editor loads it with
    image_role role;
    std::function<canvas()> draw;
};

const std::vector<image_entry>& catalogue();

// Names of the window icon images, smallest first, and the icon file.
inline constexpr int window_icon_sizes[] = {16, 32, 48, 64, 256};
inline constexpr const char* icon_file_name = "vx_icon.ico";

// Draws one entry and checks that the drawing has the listed size.
canvas draw_entry(const image_entry& entry);

} // namespace vx1::artwork
