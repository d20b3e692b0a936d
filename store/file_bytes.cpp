/*
 * Maps the outcome of read_whole_file onto the three file_bytes_result values, turning a
 * successful read of zero bytes into cannot_open_or_empty.
 */
#include "store/file_bytes.h"

#include "framework/files/input_file.h"

namespace vx1 {

file_bytes_result read_file_bytes(const std::filesystem::path& path, std::vector<char>& bytes, std::uint64_t limit)
{
    switch (read_whole_file(path, bytes, limit)) {
    case file_problem::none:
        return bytes.empty() ? file_bytes_result::cannot_open_or_empty : file_bytes_result::read;
    case file_problem::too_large:
    case file_problem::read_failed:
        return file_bytes_result::read_failed;
    // Every other problem is reported as cannot_open_or_empty.
    default:
        return file_bytes_result::cannot_open_or_empty;
    }
}

} // namespace vx1
