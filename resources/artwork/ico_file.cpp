/*
 * Packs square canvases into the bytes of an .ico file: a 6-byte header, one 16-byte directory
 * entry per image, then the image bodies in the same order. make_ico checks and encodes every body
 * first, because each entry needs its body's size and a running offset that starts just past the
 * directory.
 */
#include "resources/artwork/ico_file.h"

#include <cstdint>
#include <stdexcept>

namespace vx1::artwork {

namespace {

constexpr std::size_t directory_size = 6;
constexpr std::size_t entry_size = 16;
constexpr std::size_t bitmap_header_size = 40;
constexpr int png_threshold = 256;

// Little-endian, as are all multi-byte fields written here.
void put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xff));
}

std::vector<unsigned char> bitmap_image(const canvas& image)
{
    const int n = image.width();
    const std::vector<unsigned char> rgba = image.rgba();
    // Mask rows are padded to whole 32-bit words: 16 pixels need 4 bytes, and 48 pixels need 8.
    const std::size_t mask_row = ((static_cast<std::size_t>(n) + 31) / 32) * 4;
    std::vector<unsigned char> out;
    put32(out, bitmap_header_size);
    put32(out, static_cast<std::uint32_t>(n));
    put32(out, static_cast<std::uint32_t>(2 * n)); // colour rows, then mask rows
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // uncompressed
    // Image size: for n = 32 this is 4096 colour bytes plus 4 x 32 mask bytes, 4224 in all.
    put32(out, static_cast<std::uint32_t>(n * n * 4 + mask_row * n));
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    // Rows go bottom-up, and each pixel is reordered from RGBA to BGRA.
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) {
            const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * n + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    // The mask marks fully transparent pixels, for readers that ignore alpha.
    for (int y = n - 1; y >= 0; --y) {
        std::vector<unsigned char> bits(mask_row, 0);
        for (int x = 0; x < n; ++x)
            if (rgba[(static_cast<std::size_t>(y) * n + x) * 4 + 3] == 0)
                bits[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

} // namespace

std::vector<unsigned char> make_ico(const std::vector<const canvas*>& images)
{
    if (images.empty() || images.size() > 0xffff)
        throw std::invalid_argument("an icon file holds 1 to 65535 images");
    std::vector<std::vector<unsigned char>> bodies;
    for (const canvas* image : images) {
        if (image->width() != image->height() || image->width() < 1 || image->width() > 256)
            throw std::invalid_argument("icon images are square, 1 to 256 pixels");
        // Only the 256-pixel size reaches the threshold and is stored as PNG. Every check above
        // throws before any output exists.
        bodies.push_back(image->width() >= png_threshold ? image->png() : bitmap_image(*image));
    }
    std::vector<unsigned char> out;
    put16(out, 0);
    put16(out, 1); // icon, not cursor
    put16(out, static_cast<std::uint16_t>(images.size()));
    // With three images, the first body starts at 6 + 3 x 16 = 54.
    std::size_t offset = directory_size + entry_size * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int n = images[i]->width();
        out.push_back(static_cast<unsigned char>(n == 256 ? 0 : n)); // 0 means 256
        out.push_back(static_cast<unsigned char>(n == 256 ? 0 : n));
        out.push_back(0); // no palette
        out.push_back(0);
        put16(out, 1);  // planes
        put16(out, 32); // bits per pixel
        put32(out, static_cast<std::uint32_t>(bodies[i].size()));
        put32(out, static_cast<std::uint32_t>(offset));
        offset += bodies[i].size();
    }
    for (const auto& body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace vx1::artwork
