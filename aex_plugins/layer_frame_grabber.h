#pragma once
// What the host object reads from the frame grabber that the editor dialog
// registers while it runs: the active viewer, whether it transforms colours,
// the pixels of the display grid, and the suites to convert images with.
#include "platform/ae/suite_handler.h"

namespace vx1 {

struct layer_frame_grabber {
    AEGP_SuiteHandler* suites = nullptr;
    AEGP_ItemViewP viewer = nullptr;
    bool viewer_has_color_transform = false;
    const PF_PixelFloat* display_grid_pixels = nullptr;
};

} // namespace vx1
