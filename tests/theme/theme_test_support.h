#pragma once
// Small builders shared by the theme tests.
#include <cstdint>
#include <memory>
#include <random>

#include "theme/tintset.h"

namespace vx1::test {

using table_t = tintset_v1::lut_type;
using table_ptr = std::shared_ptr<table_t>;

// A table of reproducible random colours in [lo, hi], alpha 1.
inline table_ptr random_table(std::uint32_t seed, float lo = 0.0f, float hi = 1.0f)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    auto t = std::make_shared<table_t>(lut_init::identity);
    for (auto& c : t->cells)
        c = {1.0f, dist(gen), dist(gen), dist(gen)};
    return t;
}

// Every cell the division reference {1, r/31, g/31, b/31} plus a fixed offset,
// so that blending it with weight w moves every cell by w × offset.
inline table_ptr offset_table(float dr, float dg, float db)
{
    auto t = std::make_shared<table_t>(lut_init::identity);
    for (std::size_t r = 0; r < 32; ++r)
        for (std::size_t g = 0; g < 32; ++g)
            for (std::size_t b = 0; b < 32; ++b)
                t->cells[table_t::index_of(r, g, b)] = {1.0f, static_cast<float>(r) / 31.0f + dr,
                                                        static_cast<float>(g) / 31.0f + dg,
                                                        static_cast<float>(b) / 31.0f + db};
    return t;
}

} // namespace vx1::test
