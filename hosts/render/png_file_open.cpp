#include "hosts/render/png_file_open.h"

#include "framework/files/file_path.h"
#include "framework/files/input_file.h"
#include "hosts/render/png_carried_chunks.h"
#include "hosts/render/png_file.h"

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
    const std::size_t got = input.read(start, png_signature_size);
    if (got != png_signature_size || std::memcmp(start, png_signature, png_signature_size) != 0) {
        error = got < png_signature_size && std::memcmp(start, png_signature, got) == 0 && got > 0
                    ? path + ": " + png_truncated
                    : path + " is not a PNG file";
        input.close();
    }
    return input;
}

std::string png_size_refusal(std::uint64_t width, std::uint64_t height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0 || width > max_png_edge || height > max_png_edge)
        return "the image size " + size + " is out of range (each side 1 to " + std::to_string(max_png_edge) + ")";
    if (width * height > max_png_pixels)
        return "the " + size + " image has more than the " + std::to_string(max_png_pixels) +
               " pixels (16384x16384) these tools read";
    return {};
}

bool is_carried_chunk(const char type[4])
{
    for (const char* carried : {"iCCP", "sRGB", "gAMA", "cHRM", "pHYs"})
        if (std::memcmp(type, carried, 4) == 0)
            return true;
    return false;
}

} // namespace aehost

namespace aehost {

void keep_carried_chunk(std::vector<png_chunk>& kept, const char type[4], const std::uint8_t* data,
                        std::size_t size)
{
    if (!is_carried_chunk(type) || size > max_carried_chunk || kept.size() >= max_carried_chunks)
        return;
    std::size_t total = size;
    for (const png_chunk& chunk : kept)
        total += chunk.data.size();
    if (total > max_carried_bytes)
        return;
    kept.push_back({std::string(type, 4), std::vector<std::uint8_t>(data, data + size)});
}

} // namespace aehost
