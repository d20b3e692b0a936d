#pragma once
// Interlaced (Adam7) images read with memory that follows the data: each of
// the seven passes is kept as a small image of its own, growing row by row
// as its rows are decoded, and the passes are put together only when all of
// them have been read. A header that claims a huge image costs nothing until
// its data arrives, interlaced or not.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace aehost {

struct adam7_pass {
    std::uint32_t x0, y0, dx, dy; // first column and row, column and row step
};

inline constexpr std::array<adam7_pass, 7> adam7 = {{
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
}};

inline std::uint32_t pass_columns(std::uint32_t width, const adam7_pass& p)
{
    return width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
}
inline std::uint32_t pass_rows(std::uint32_t height, const adam7_pass& p)
{
    return height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
}

// Makes room for count more values at the end of values, doubling the
// capacity as rows arrive but never past limit values; returns where they go.
template <typename value_t>
value_t* grow_by(std::vector<value_t>& values, std::size_t count, std::uint64_t limit)
{
    const std::size_t at = values.size();
    if (values.capacity() - at < count)
        values.reserve(std::size_t(std::min<std::uint64_t>(
            limit, std::max<std::uint64_t>(2 * std::uint64_t(values.capacity()), std::uint64_t(at) + count * 64))));
    values.resize(at + count);
    return values.data() + at;
}

// The seven passes (4 values a pixel, rows packed) placed into one image of
// width x height, each pass freed once placed.
template <typename value_t>
void place_passes(std::array<std::vector<value_t>, 7>& passes, std::uint32_t width, std::uint32_t height,
                  std::vector<value_t>& image)
{
    image.assign(std::size_t(width) * height * 4, 0);
    for (std::size_t p = 0; p < passes.size(); ++p) {
        const adam7_pass& pass = adam7[p];
        const std::uint32_t columns = pass_columns(width, pass), rows = pass_rows(height, pass);
        const value_t* from = passes[p].data();
        for (std::uint32_t r = 0; r < rows && columns; ++r)
            for (std::uint32_t c = 0; c < columns; ++c, from += 4)
                std::copy(from, from + 4,
                          image.data() + (std::size_t(pass.y0 + r * pass.dy) * width + pass.x0 + c * pass.dx) * 4);
        std::vector<value_t>().swap(passes[p]);
    }
}

} // namespace aehost
