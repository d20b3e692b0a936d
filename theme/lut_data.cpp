/*
 * Builds and resamples colour tables of any edge length. The constructor sizes a flat vector of n³
 * cells, and set_identity fills it with the identity mapping. sample_grid17 and sample_grid32 read
 * the table at the points of a regular 17- or 32-point grid through one trilinear helper, and
 * return the cell directly when the edge already equals the grid size. make_lut_data copies the
 * cells of a 32-edge table into a new lut_data.
 */
#include "theme/lut_data.h"

#include <stdexcept>

namespace vx1 {

namespace {

tColorARGB lerp4(const tColorARGB& lo, const tColorARGB& hi, float t)
{
    return {(hi.a - lo.a) * t + lo.a, (hi.r - lo.r) * t + lo.r, (hi.g - lo.g) * t + lo.g,
            (hi.b - lo.b) * t + lo.b};
}

// Resampling onto a regular grid of `grid` points per axis. `step` and `q`
// come precomputed from the caller because the two grids spell them
// differently in single precision ((n−1)·0.0625 for 17 points, (n−1)/31 for 32).
tColorARGB sample_grid(const lut_data& table, unsigned i, unsigned j, unsigned k, float step, float q)
{
    const std::uint64_t n = table.edge_length;
    // Clamping the floor to n−2 keeps i0+1 inside the edge. For example, the 17-point grid over
    // edge 33 has step 2: index 16 lands at position 32 and is clamped to 31, and t becomes 16/0.5
    // − 31 = 1, which yields exactly the last cell.
    auto floor_index = [&](unsigned idx) {
        const float position = static_cast<float>(idx) * step;
        std::uint64_t f = static_cast<std::uint64_t>(position);
        return f > n - 2 ? n - 2 : f;
    };
    const std::uint64_t i0 = floor_index(i);
    const std::uint64_t j0 = floor_index(j);
    const std::uint64_t k0 = floor_index(k);
    // idx/q equals idx·step, the position in table cells; t is its fraction past the clamped
    // floor.
    const float ti = static_cast<float>(i) / q - static_cast<float>(i0);
    const float tj = static_cast<float>(j) / q - static_cast<float>(j0);
    const float tk = static_cast<float>(k) / q - static_cast<float>(k0);

    // Interpolates along red (i) at the four j/k corners first, then along green, then along blue.
    const tColorARGB c00 = lerp4(table.get_cell(i0, j0, k0), table.get_cell(i0 + 1, j0, k0), ti);
    const tColorARGB c10 = lerp4(table.get_cell(i0, j0 + 1, k0), table.get_cell(i0 + 1, j0 + 1, k0), ti);
    const tColorARGB c01 = lerp4(table.get_cell(i0, j0, k0 + 1), table.get_cell(i0 + 1, j0, k0 + 1), ti);
    const tColorARGB c11 =
        lerp4(table.get_cell(i0, j0 + 1, k0 + 1), table.get_cell(i0 + 1, j0 + 1, k0 + 1), ti);
    const tColorARGB c0 = lerp4(c00, c10, tj);
    const tColorARGB c1 = lerp4(c01, c11, tj);
    return lerp4(c0, c1, tk);
}

} // namespace

lut_data::lut_data(std::uint64_t edge) : edge_length(edge)
{
    // With an edge below 2 there would be no pair of cells to interpolate between.
    if (edge < 2)
        throw std::logic_error("Edge length must be at least 2");
    // n³ must not wrap around, or the table would be smaller than its edge says.
    constexpr std::uint64_t max_edge = 2642245; // largest n with n³ below 2⁶⁴
    if (edge > max_edge)
        throw std::length_error("Edge length too large");
    // Every cell starts as all-zero channels, and the name stays empty.
    points.assign(edge * edge * edge, tColorARGB{});
}

void lut_data::set_identity()
{
    const std::uint64_t n = edge_length;
    // Each axis maps index 0 to 0 and index n−1 to 1.
    const float top = static_cast<float>(n - 1);
    auto axis = [top](std::uint64_t idx) {
        const float v = static_cast<float>(idx) / top;
        // Capping the quotient keeps every channel at most 1.
        return v < 1.0f ? v : 1.0f;
    };
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j)
            for (std::uint64_t k = 0; k < n; ++k)
                points[(i * n + j) * n + k] = {1.0f, axis(i), axis(j), axis(k)};
}

tColorARGB lut_data::sample_grid17(unsigned i, unsigned j, unsigned k) const
{
    // Indices are used unchanged here, so they must be below 17.
    if (edge_length == 17)
        return get_cell(i, j, k);
    const float span = static_cast<float>(edge_length - 1);
    // Here step = span/16, written as a multiplication by 0.0625, and q = 16/span.
    return sample_grid(*this, i, j, k, span * 0.0625f, 16.0f / span);
}

tColorARGB lut_data::sample_grid32(unsigned i, unsigned j, unsigned k) const
{
    if (edge_length == 32)
        return get_cell(i, j, k);
    const float span = static_cast<float>(edge_length - 1);
    // Here step = span/31 and q = 31/span, so idx/q is again idx·step.
    return sample_grid(*this, i, j, k, span / 31.0f, 31.0f / span);
}

lut_data make_lut_data(const lut_argb<32>& table)
{
    lut_data out(32);
    // The cell order stays as it is, and the name is left empty.
    out.points = table.cells;
    return out;
}

} // namespace vx1
