// Theme state blocks ("1vkz"): a refused block leaves the theme as it was; an
// accepted one writes and reads back the same theme. The block has a fixed
// size of over 4 MB, so the input is a patch laid over a block our writer
// made: 4 bytes of offset, then the bytes to write there. An offset with its
// top bit set also cuts the block after the patch.
#include "fuzz/fuzz_support.h"
#include "theme/tintset_state_serializer.h"

using vx1::tintset_state_serializer_v1;
using vx1::tintset_v1;

namespace {

const std::vector<std::uint8_t>& written_block()
{
    static const std::vector<std::uint8_t> block = [] {
        tintset_v1 theme("Written", 3, 0x00c0ffee);
        for (float angle : {0.0f, 120.0f, 240.0f})
            theme.add_anchor_lut(std::make_shared<tintset_v1::lut_type>(), angle);
        theme.set_post_processing_lut(std::make_shared<tintset_v1::lut_type>(vx1::lut_init::white));
        std::vector<std::uint8_t> out;
        FUZZ_CHECK(tintset_state_serializer_v1::write_theme_to_vector(theme, out, 0));
        return out;
    }();
    return block;
}

std::uint32_t read_u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint32_t head = read_u32(data);
    const bool cut = (head & 0x80000000u) != 0;
    const std::size_t state_size = tintset_state_serializer_v1::state_size;
    const std::size_t offset = (head & 0x7fffffffu) % state_size;
    const std::size_t patch = std::min(size - 4, state_size - offset);

    std::vector<std::uint8_t> block = written_block();
    std::copy(data + 4, data + 4 + patch, block.begin() + static_cast<std::ptrdiff_t>(offset));
    if (cut)
        block.resize(offset + patch);

    const tintset_v1 before = huedial_fuzz::sentinel_theme();
    tintset_v1 theme = before;
    const bool ok = tintset_state_serializer_v1::read_theme_from_vector(theme, block, 0);
    if (block.size() < state_size)
        FUZZ_CHECK(!ok);
    if (!ok) {
        FUZZ_CHECK(huedial_fuzz::same_theme(theme, before));
        return 0;
    }
    // The block carries no background and no version.
    FUZZ_CHECK(theme.get_version() == 0);
    FUZZ_CHECK(theme.get_background_raw_data_length() == before.get_background_raw_data_length() &&
               std::memcmp(theme.get_background_raw_data(), before.get_background_raw_data(),
                           before.get_background_raw_data_length()) == 0);
    // Readers add to the theme they are given; callers give a new one.
    tintset_v1 read;
    FUZZ_CHECK(tintset_state_serializer_v1::read_theme_from_vector(read, block, 0));
    FUZZ_CHECK(read.get_luts().size() <= tintset_state_serializer_v1::max_anchors);
    std::vector<std::uint8_t> rewritten;
    FUZZ_CHECK(tintset_state_serializer_v1::write_theme_to_vector(read, rewritten, 0));
    tintset_v1 again;
    FUZZ_CHECK(tintset_state_serializer_v1::read_theme_from_vector(again, rewritten, 0));
    FUZZ_CHECK(huedial_fuzz::same_theme(again, read));
    return 0;
}
