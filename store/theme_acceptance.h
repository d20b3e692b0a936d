#pragma once
// What every theme must be before the store keeps it, whether it came from
// a theme.json folder or from the theme server: self-consistent (anchors
// apart on the wheel, at least two of them) and small enough for a
// project's theme state, which holds max_anchors anchors and the
// post-processing table.
#include <string>

#include "theme/tintset.h"

namespace vx1 {

// Empty when the theme may be kept, else the reason in English.
std::string theme_refusal(const tintset_v1& theme);

} // namespace vx1
