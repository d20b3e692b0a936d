#pragma once
// .cube and .3dl LUT files. The readers give a table of the file's own edge
// length (2 to 256 points), alpha 1 and an empty name; the writers resample a
// table of any edge to 17 or 32 points.
//
// Readers: when the file cannot be opened (also when it is no regular file or
// larger than lut_file_size_limit, store/lut_text.h) they return the 17-point
// identity table and leave *success untouched (callers pass it in as false); every
// other failure is an exception (std::logic_error for too few values or an
// unsupported edge, std::invalid_argument / std::out_of_range for numbers and
// missing tokens), and *success is set to true only after a complete read.
#include <cstdint>
#include <istream>
#include <string>

#include "theme/lut_data.h"

namespace vx1 {

lut_data read_cube_lut(const std::string& path, bool* success);
lut_data read_3dl_lut(const std::string& path, bool* success);
// The same readers on an open stream.
lut_data read_cube_lut(std::istream& in, bool* success);
lut_data read_3dl_lut(std::istream& in, bool* success);

// Always 17 points. Written whole or not at all: false when the file cannot
// be written (an existing one keeps its bytes).
bool write_3dl_lut(const lut_data& table, const std::string& path, const std::string& product_name,
                   const std::string& author);
// Edge 17 or 32; any other edge throws std::logic_error before the file is
// touched. False when the file cannot be written, as above.
bool write_cube_lut(const lut_data& table, const std::string& path, std::uint32_t edge,
                    const std::string& product_name, const std::string& author);

} // namespace vx1
