#pragma once
// The picture on the wheel pad while the current theme cannot be shown: a
// quiet grey wheel with a graticule and a short notice.
#include <string>

#include "resources/artwork/canvas.h"

namespace vx1::artwork {

struct notice_text {
    std::string title; // "Theme not available"
    std::string hint;  // what the user can do about it
};

notice_text english_notice();
notice_text german_notice();

// size x size pixels, twice the logical size of the pad.
canvas draw_unavailable_wheel(int size, const notice_text& text);

} // namespace vx1::artwork
