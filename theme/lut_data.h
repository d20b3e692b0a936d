#pragma once
// A colour table of any edge length with a title: what LUT export and presets
// hand out and what the .cube and .3dl files are read into and written from.
// Cell (i, j, k) = (red, green, blue index) lies at (i·n + j)·n + k.
#include <cstdint>
#include <string>
#include <vector>

#include "theme/color_argb.h"
#include "theme/lut_argb.h"

namespace vx1 {

class lut_data {
public:
    std::uint64_t edge_length;
    std::vector<tColorARGB> points;
    std::string name;

    // n³ cells of {0, 0, 0, 0}; throws std::logic_error("Edge length must be
    // at least 2") for an edge below 2, and std::length_error when n³ does
    // not fit in 64 bits (or std::bad_alloc when memory runs out).
    explicit lut_data(std::uint64_t edge);

    lut_data(lut_data&&) noexcept = default;
    lut_data& operator=(lut_data&&) noexcept = default;
    lut_data(const lut_data&) = default;
    lut_data& operator=(const lut_data&) = default;

    // {1, i/(n−1), j/(n−1), k/(n−1)}, each quotient at most 1.
    void set_identity();

    const tColorARGB& get_cell(std::uint64_t i, std::uint64_t j, std::uint64_t k) const
    {
        return points[(i * edge_length + j) * edge_length + k];
    }

    // The table's colour at point (i, j, k) of a regular 17-point (indices
    // 0..16) or 32-point (indices 0..31) grid, by trilinear interpolation.
    tColorARGB sample_grid17(unsigned i, unsigned j, unsigned k) const;
    tColorARGB sample_grid32(unsigned i, unsigned j, unsigned k) const;
};

// Edge 32, empty name, same cell order as the table.
lut_data make_lut_data(const lut_argb<32>& table);

} // namespace vx1
