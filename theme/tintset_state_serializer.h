#pragma once
// Theme state blocks: a fixed-size image of a theme without its background,
// carried in the effect's saved state so a project keeps its look where the
// theme is missing. Magic "1vkz", exactly 4,325,580 bytes, room for the
// post-processing record and ten anchors.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "theme/tintset.h"

namespace vx1 {

class tintset_state_serializer_v1 {
public:
    static constexpr std::uint64_t max_luts = 11;
    static constexpr std::uint64_t name_length = 101;
    static constexpr std::uint64_t max_anchors = max_luts - 1;
    static constexpr std::uint32_t magic = 0x7a6b7631u; // "1vkz" in block order
    static constexpr std::uint32_t format_version = 3;
    static constexpr std::size_t head_size = 116;
    static constexpr std::size_t state_size = 4325580;

    tintset_state_serializer_v1& operator=(const tintset_state_serializer_v1&) { return *this; }

    static std::uint64_t get_state_size() { return state_size; }

    // Resizes `data` to offset + state_size (new bytes zero, a longer vector
    // cut) and writes the block at `offset`. A theme of more than max_anchors
    // anchors does not fit: the block is left all zero (which the reader
    // refuses) and the result is false.
    static bool write_theme_to_vector(const tintset_v1& theme, std::vector<std::uint8_t>& data,
                                      std::uint64_t offset);
    // Needs state_size bytes after `offset`; the theme gets version 0 and its
    // background is not touched. A refused block leaves the theme as it was.
    static bool read_theme_from_vector(tintset_v1& theme, const std::vector<std::uint8_t>& data,
                                       std::uint64_t offset);

private:
    static bool serialize(const tintset_v1& theme, std::uint8_t* block);
    static bool deserialize(tintset_v1& theme, const std::uint8_t* block);
};

} // namespace vx1
