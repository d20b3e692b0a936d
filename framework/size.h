#pragma once
#include <cstdint>

namespace vx1 {

// A client size in pixels: the editor's preferred size, the popup window's size.
struct tSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

} // namespace vx1
