// Build step: writes the built-in theme container (uid 1) and, beside it, its
// wheel image as a PNG file.
//   make_builtin_theme <theme_00000001.hdx> <wheel.png>
#include <cstdio>
#include <fstream>
#include <memory>

#include "resources/generator/builtin_looks.h"
#include "resources/generator/wheel_image.h"
#include "theme/tintset.h"
#include "theme/tintset_file_serializer.h"

namespace {

// Uid 1 matches the container name theme_00000001.hdx.
constexpr std::uint32_t builtin_uid = 1;
constexpr std::uint32_t builtin_version = 2;
constexpr const char* builtin_name = "Huedial Essentials";

std::shared_ptr<vx1::tintset_v1::lut_type> make_anchor(const vx1::builtin::look& look)
{
    // The table starts as identity, but every cell is overwritten below, so the grade alone fills
    // it.
    constexpr std::size_t n = vx1::tintset_v1::LUTDIM;
    auto table = std::make_shared<vx1::tintset_v1::lut_type>(vx1::lut_init::identity);
    // Anchors are blended as differences from the grid point r/31, g/31, b/31,
    // so the grade is sampled at exactly those points.
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t g = 0; g < n; ++g)
            for (std::size_t b = 0; b < n; ++b) {
                // With the grid points r/31, index 16 gives 16/31 ≈ 0.516 and index 31 gives
                // exactly 1.0.
                const vx1::builtin::rgb in{static_cast<double>(r) / (n - 1), static_cast<double>(g) / (n - 1),
                                           static_cast<double>(b) / (n - 1)};
                const vx1::builtin::rgb out = vx1::builtin::grade(look, in);
                // The leading 1.0f is the cell's alpha; the grade's doubles are narrowed to float.
                table->cells[table->index_of(r, g, b)] = {1.0f, static_cast<float>(out.r),
                                                          static_cast<float>(out.g), static_cast<float>(out.b)};
            }
    return table;
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, every other failure with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <theme.hdx> <wheel.png>\n", argv[0]);
        return 2;
    }
    vx1::tintset_v1 theme(builtin_name, builtin_version, builtin_uid);
    for (const auto& look : vx1::builtin::looks())
        theme.add_anchor_lut(make_anchor(look), look.angle);
    // Checked before anything is drawn or written, so a failed check leaves both output files
    // untouched.
    if (!theme.is_self_consistent()) {
        std::fprintf(stderr, "built-in theme: anchor angles are too close together\n");
        return 1;
    }

    const auto pixels = vx1::builtin::draw_wheel(theme);
    std::vector<char> png =
        vx1::builtin::encode_png(pixels, vx1::builtin::wheel_image_size, vx1::builtin::wheel_image_size);
    if (png.empty()) {
        std::fprintf(stderr, "built-in theme: the wheel image could not be encoded\n");
        return 1;
    }
    {
        // The stream closes at the end of this block, before the container is written; a failed
        // write shows up at the flush.
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "built-in theme: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    // The PNG bytes are moved into the theme only after their file copy is written, as png is not
    // read after this move.
    theme.set_background_data(std::move(png));
    // Written last: if this fails, the wheel PNG is already on disk.
    if (!vx1::tintset_file_serializer_v1::write_theme_to_file(theme, argv[1])) {
        std::fprintf(stderr, "built-in theme: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
