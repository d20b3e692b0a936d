#pragma once
// The project's active item and its most recently used viewer, with the
// colour transform from the working colour space into the viewer's. One per
// process, like the host's user interface; tests set what the viewer does.
#include "platform/ae/ae_suites.h"

#include <functional>

namespace aehost {

// A colour of the working space in, the viewer's colour out (floats, ARGB).
using viewer_transform = std::function<PF_PixelFloat(const PF_PixelFloat&)>;

struct viewer_settings {
    bool has_active_item = true;
    bool has_viewer = true;
    // Empty: the viewer shows working colours unchanged (no transform).
    viewer_transform transform;
};

viewer_settings& viewer();
// Back to an active item with a viewer that transforms nothing.
void reset_viewer();

const AEGP_ItemSuite13& item_suite();
const PF_ColorSettingsSuite3& color_settings_suite();

} // namespace aehost
