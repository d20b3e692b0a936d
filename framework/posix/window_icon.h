#pragma once
// The editor window's icon on Linux: the module's PNG resources
// "<icon name>_<size>.png" for the sizes of the Windows icon group (16, 32,
// 48, 64 and 256 pixels square), as the _NET_WM_ICON property wants them.
#include <string>
#include <vector>

namespace vx1::posix {

inline constexpr int window_icon_sizes[] = {16, 32, 48, 64, 256};

// For each icon image found: width, height, then width x height pixels of
// non-premultiplied ARGB, one per item (the property's 32-bit format travels
// in longs). Empty when there is no image; an image that is missing, does not
// decode or is not of its named size is skipped.
std::vector<unsigned long> load_window_icon(const std::string& icon_name);

} // namespace vx1::posix
