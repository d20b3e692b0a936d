#include "store/file_bytes.h"

#include <fstream>
#include <system_error>

namespace vx1 {

file_bytes_result read_file_bytes(const std::filesystem::path& path, std::vector<char>& bytes)
{
    bytes.clear();
    // A folder opens like a file on some platforms and reports no sensible size.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return file_bytes_result::cannot_open_or_empty;

    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return file_bytes_result::cannot_open_or_empty;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size <= 0)
        return size == 0 ? file_bytes_result::cannot_open_or_empty : file_bytes_result::read_failed;
    file.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    if (!file.read(bytes.data(), size)) {
        bytes.clear();
        return file_bytes_result::read_failed;
    }
    return file_bytes_result::read;
}

} // namespace vx1
