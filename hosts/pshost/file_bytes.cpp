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
    const vx1::file_problem problem = vx1::read_whole_file(vx1::path_from_utf8(path), bytes, cap, &reason);
    if (problem != vx1::file_problem::none) {
        error = path + ": " + (problem == vx1::file_problem::too_large ? "too large" : reason);
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    return vx1::write_whole_file(vx1::path_from_utf8(path), bytes.data(), bytes.size(), error);
}

} // namespace pshost
