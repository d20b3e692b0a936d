#include "hosts/pshost/file_bytes.h"

#include "hosts/cli/file_replacement.h"
#include "store/utf8_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace pshost {

bool read_file_capped(const std::string& path, std::uintmax_t cap, std::vector<std::uint8_t>& out,
                      std::string& error)
{
    const std::filesystem::path file = vx1::path_from_utf8(path);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) {
        error = path + ": is a folder, not a file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = path + (std::filesystem::exists(status) ? ": not a regular file" : ": no such file");
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > cap) {
        error = path + (ec ? ": cannot be read" : ": too large");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in || in.gcount() != std::streamsize(bytes.size())) {
        error = path + ": cannot be read";
        return false;
    }
    out = std::move(bytes);
    return true;
}

bool write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    cli::file_replacement file(path);
    if (!file.file()) {
        error = file.error();
        return false;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!file.commit()) {
        error = file.error();
        return false;
    }
    return true;
}

} // namespace pshost
