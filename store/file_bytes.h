#pragma once
// Whole files read as bytes, without line-ending translation.
#include <filesystem>
#include <vector>

namespace vx1 {

enum class file_bytes_result {
    read,
    // Missing, not a regular file, no read access, or no bytes at all.
    cannot_open_or_empty,
    // Opened, but the bytes could not all be read.
    read_failed,
};

file_bytes_result read_file_bytes(const std::filesystem::path& path, std::vector<char>& bytes);

} // namespace vx1
