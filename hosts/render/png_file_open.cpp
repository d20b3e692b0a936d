#include "hosts/render/png_file_open.h"

#include "framework/files/file_path.h"
#include "framework/files/input_file.h"

#include <cstring>

namespace aehost {

vx1::input_file open_png_file(const std::string& path, std::uint64_t& file_size, std::string& error)
{
    vx1::input_file input(vx1::path_from_utf8(path));
    if (!input.is_open()) {
        error = "cannot open " + path + ": " + input.reason();
        return input;
    }
    file_size = input.size();
    std::uint8_t start[png_signature_size];
    if (input.read(start, png_signature_size) != png_signature_size ||
        std::memcmp(start, png_signature, png_signature_size) != 0) {
        error = path + " is not a PNG file";
        input.close();
    }
    return input;
}

} // namespace aehost
