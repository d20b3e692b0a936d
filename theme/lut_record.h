#pragma once
// The table record shared by theme containers and theme state blocks, and the
// little-endian byte helpers both formats are written with.
//
//   0  float   angle (anchor degrees; post-processing record 1.0 or −1.0)
//   4  uint16  edge (32 in containers, 0 in state blocks; never read)
//   6  uint16  reserved
//   8  32,768 × {float r, g, b}, red slowest, blue fastest; alpha not stored
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "theme/tintset.h"

namespace vx1 {

inline constexpr std::size_t lut_record_head_size = 8;
inline constexpr std::size_t lut_record_cells_size = tintset_v1::lut_type::cell_count * 3 * 4;
inline constexpr std::size_t lut_record_size = lut_record_head_size + lut_record_cells_size;
static_assert(lut_record_size == 393224);

// Angle of the post-processing record when the theme has such a table, and
// when it has none.
inline constexpr float post_processing_present = 1.0f;
inline constexpr float post_processing_absent = -1.0f;

namespace le {

inline void put_u16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_u32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put_f32(std::uint8_t* p, float v) { put_u32(p, std::bit_cast<std::uint32_t>(v)); }

inline std::uint16_t get_u16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get_u32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline float get_f32(const std::uint8_t* p) { return std::bit_cast<float>(get_u32(p)); }

} // namespace le

// Writes the angle, the edge and, when there is a table, its cells into a
// zeroed record of lut_record_size bytes; reserved bytes and the cells of a
// missing table stay zero.
void write_lut_record(std::uint8_t* record, float angle, std::uint16_t edge,
                      const tintset_v1::lut_type* table);

float read_lut_record_angle(const std::uint8_t* record);
// A new table with every cell {1, r, g, b} from the record.
std::shared_ptr<tintset_v1::lut_type> read_lut_record_table(const std::uint8_t* record);

} // namespace vx1
