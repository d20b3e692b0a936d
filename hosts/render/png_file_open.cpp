#include "hosts/render/png_file_open.h"

#include "hosts/cli/file_system.h"

#include <cerrno>
#include <cstring>

namespace aehost {

png_file_ptr open_png_file(const std::string& path, std::uint64_t& file_size, std::string& error)
{
    png_file_ptr f(cli::open_file(path, "rb"));
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!cli::regular_file_size(f.get(), file_size)) {
        error = path + " is not a regular file";
        return nullptr;
    }
    std::uint8_t start[png_signature_size];
    if (std::fread(start, 1, png_signature_size, f.get()) != png_signature_size ||
        std::memcmp(start, png_signature, png_signature_size) != 0) {
        error = path + " is not a PNG file";
        return nullptr;
    }
    return f;
}

} // namespace aehost
