#pragma once
// A Windows icon file (.ico) made of 32-bit images: each image below 256
// pixels as a bottom-up BGRA bitmap with its 1-bit mask, the 256-pixel one as
// PNG, the form the Windows shell itself writes.
#include <vector>

#include "resources/artwork/canvas.h"

namespace vx1::artwork {

// Square images, 1 to 256 pixels, in the order they are listed; throws
// otherwise.
std::vector<unsigned char> make_ico(const std::vector<const canvas*>& images);

} // namespace vx1::artwork
