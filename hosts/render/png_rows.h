#pragma once
// What the PNG writer and the zlib reader share of PNG's row filters.
#include <cstdint>
#include <cstdlib>

namespace aehost {

enum png_row_filter : std::uint8_t { filter_none, filter_sub, filter_up, filter_average, filter_paeth };

// The Paeth predictor: of left, up and up-left, the one nearest to
// left + up - up-left, ties in that order.
inline std::uint8_t paeth_predictor(int left, int up, int up_left)
{
    const int p = left + up - up_left;
    const int to_left = std::abs(p - left);
    const int to_up = std::abs(p - up);
    const int to_up_left = std::abs(p - up_left);
    if (to_left <= to_up && to_left <= to_up_left)
        return std::uint8_t(left);
    return std::uint8_t(to_up <= to_up_left ? up : up_left);
}

} // namespace aehost
