#pragma once
// One picture of the whole artwork for a person to judge: every image at its
// pixel size with its name and size, the editor's right column put together
// from the images at UI scale 1, and every image button in each of its states
// at UI scales 1 and 2 and magnified.
#include <map>
#include <string>

#include "resources/artwork/canvas.h"

namespace vx1::artwork {

// images: every catalogue entry by name, as drawn.
canvas draw_contact_sheet(const std::map<std::string, canvas>& images);

} // namespace vx1::artwork
