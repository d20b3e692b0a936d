#pragma once
// The chunks a reader carries from input to output (see png_chunk), kept the
// same way by every reader: in file order, each at most max_carried_chunk
// bytes, at most max_carried_chunks of them and max_carried_bytes in all.
#include "hosts/render/png_file.h"

#include <cstddef>
#include <cstdint>

namespace aehost {

inline constexpr std::size_t max_carried_chunks = 64;
inline constexpr std::size_t max_carried_bytes = 16u << 20;

// Appends the chunk to img.chunks when it is one to carry, the caps allow it
// and an RGB output may hold it; a tag left behind for the last reason is
// named in img.left_behind.
void keep_carried_chunk(rgba_image& img, const char type[4], const std::uint8_t* data, std::size_t size);

} // namespace aehost
