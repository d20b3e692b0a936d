// The render tool's PNG reader on a real file. Properties: a refused file
// says why; an image read has the pixels its size promises at depth 8 or 16
// within the pixel cap, an image without alpha has every alpha sample full,
// and it writes and reads back pixel for pixel with its alpha flag and its
// carried chunks.
#include "fuzz/fuzz_support.h"
#include "hosts/render/png_file.h"
#include "hosts/render/png_file_open.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = huedial_fuzz::scratch_folder();
    const std::string input = (folder / "input.png").string();
    huedial_fuzz::write_file(input, data, size);

    aehost::rgba_image image;
    std::string error;
    if (!aehost::read_png(input, image, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::uint64_t samples = std::uint64_t(image.width) * image.height * 4;
    FUZZ_CHECK(image.width > 0 && image.height > 0);
    FUZZ_CHECK(image.depth == 8 || image.depth == 16);
    FUZZ_CHECK(image.depth == 8 ? image.rgba8.size() == samples && image.rgba16.empty()
                                : image.rgba16.size() == samples && image.rgba8.empty());
    FUZZ_CHECK(std::uint64_t(image.width) * image.height <= aehost::max_png_pixels);
    for (std::uint64_t i = 3; !image.alpha && i < samples; i += 4)
        FUZZ_CHECK(image.depth == 8 ? image.rgba8[i] == 0xff : image.rgba16[i] == 0xffff);

    const std::string written = (folder / "written.png").string();
    FUZZ_CHECK(aehost::write_png(written, image, error));
    aehost::rgba_image back;
    FUZZ_CHECK(aehost::read_png(written, back, error));
    FUZZ_CHECK(back.width == image.width && back.height == image.height && back.depth == image.depth);
    FUZZ_CHECK(back.rgba8 == image.rgba8 && back.rgba16 == image.rgba16);
    FUZZ_CHECK(back.alpha == image.alpha && back.chunks == image.chunks);
    return 0;
}
