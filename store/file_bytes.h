#pragma once
// Whole files read as bytes, without line-ending translation.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vx1 {

enum class file_bytes_result {
    read,
    // Missing, not a regular file, no read access, or no bytes at all.
    cannot_open_or_empty,
    // Opened, but the bytes could not all be read, or there are more than
    // the caller takes.
    read_failed,
};

// Opens without waiting (a FIFO or a device is refused at once) and reads a
// regular file of at most limit bytes.
file_bytes_result read_file_bytes(const std::filesystem::path& path, std::vector<char>& bytes,
                                  std::uint64_t limit);

} // namespace vx1
