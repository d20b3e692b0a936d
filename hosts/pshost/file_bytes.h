#pragma once
// Whole files of the simulated host's own formats (registry, actions).
#include "framework/files/file_replacement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pshost {

// False with a reason when the file cannot be read or is larger than cap.
bool read_file_capped(const std::string& path, std::uintmax_t cap, std::vector<std::uint8_t>& out,
                      std::string& error);
// Written to a temporary file in the same folder and renamed into place, so
// the file is whole or left as it was.
bool write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);
// Writes bytes to the replacement's temporary file and flushes them, for its
// commit() to put in place once whatever they depend on has succeeded; false
// with a reason (the file as it was) when they cannot be written.
bool stage_file_whole(vx1::file_replacement& staged, const std::vector<std::uint8_t>& bytes, std::string& error);

} // namespace pshost
