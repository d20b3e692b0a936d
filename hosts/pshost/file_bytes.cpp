/*
 * Reads and writes whole files for the host's own formats, turning each problem vx1 reports into
 * an error message that begins with the path.
 */
#include "hosts/pshost/file_bytes.h"

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/input_file.h"

namespace pshost {

bool read_file_capped(const std::string& path, std::uintmax_t cap, std::vector<std::uint8_t>& out,
                      std::string& error)
{
    std::vector<char> bytes;
    std::string reason;
    switch (vx1::read_whole_file(vx1::path_from_utf8(path), bytes, cap, &reason)) {
    case vx1::file_problem::none: out.assign(bytes.begin(), bytes.end()); return true;
    case vx1::file_problem::missing: error = path + ": no such file"; return false;
    case vx1::file_problem::not_regular:
        // Only the reason "is a folder" gets its own wording; any other non-regular file gets the
        // general message.
        error = path + (reason == "is a folder" ? ": is a folder, not a file" : ": not a regular file");
        return false;
    case vx1::file_problem::too_large: error = path + ": too large"; return false;
    default: error = path + ": cannot be read (" + reason + ")"; return false;
    }
}

bool stage_file_whole(vx1::file_replacement& staged, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    // finish is called only when the write succeeded, and the replacement's error is copied out on
    // either failure.
    const bool written = staged.write(bytes.data(), bytes.size()) && staged.finish();
    if (!written)
        error = staged.error();
    return written;
}

bool write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    return vx1::write_whole_file(vx1::path_from_utf8(path), bytes.data(), bytes.size(), error);
}

} // namespace pshost
