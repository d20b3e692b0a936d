/*
 * Writes and reads the fixed-size state block: a head holding magic, format, uid, a NUL-terminated
 * name and a record count, then table records whose first is the post-processing record from
 * format 3 on. Writing zeroes the block before serialize fills it. Reading bounds the block with
 * block_at, then deserialize checks the head before it touches the theme.
 */
#include "theme/tintset_state_serializer.h"

#include <algorithm>
#include <cstring>

#include "theme/lut_record.h"

namespace vx1 {

// Defined here so that they have addresses: Huedial.aex exports them with the class.
constexpr std::uint64_t tintset_state_serializer_v1::max_luts;
constexpr std::uint64_t tintset_state_serializer_v1::name_length;

namespace {

using state = tintset_state_serializer_v1;

// Block layout.
constexpr std::size_t magic_at = 0;
constexpr std::size_t format_at = 4;
constexpr std::size_t uid_at = 8;
constexpr std::size_t name_at = 12;
constexpr std::size_t count_at = 114;
constexpr std::size_t max_name_bytes = state::name_length - 1;
// 12 + 101 + 1 = 114: the name field is followed by one spare byte before the count.
static_assert(name_at + state::name_length + 1 == count_at);
// This forces lut_record_size: 116 + 11 × 393,224 = 4,325,580.
static_assert(state::head_size + state::max_luts * lut_record_size == state::state_size);

const std::uint8_t* block_at(const std::vector<std::uint8_t>& data, std::uint64_t offset)
{
    // The first test keeps data.size() - offset from wrapping; with 4,325,580 bytes, offset 1
    // leaves 4,325,579 and gives null.
    if (offset > data.size() || data.size() - offset < state::state_size)
        return nullptr;
    return data.data() + offset;
}

} // namespace

bool tintset_state_serializer_v1::write_theme_to_vector(const tintset_v1& theme,
                                                        std::vector<std::uint8_t>& data,
                                                        std::uint64_t offset)
{
    data.resize(offset + state_size);
    std::uint8_t* block = data.data() + offset;
    // Zeroing first is what leaves a refused theme as an all-zero block, which deserialize rejects
    // by its magic.
    std::memset(block, 0, state_size);
    return serialize(theme, block);
}

bool tintset_state_serializer_v1::read_theme_from_vector(tintset_v1& theme,
                                                         const std::vector<std::uint8_t>& data,
                                                         std::uint64_t offset)
{
    const std::uint8_t* block = block_at(data, offset);
    return block && deserialize(theme, block);
}

bool tintset_state_serializer_v1::serialize(const tintset_v1& theme, std::uint8_t* block)
{
    if (!block)
        return false;
    const auto anchors = theme.get_luts();
    // The block has room for ten anchors; a bigger theme is not stored at all
    // rather than stored as a different look.
    if (anchors.size() > max_anchors)
        return false;

    le::put_u32(block + magic_at, magic);
    le::put_u32(block + format_at, format_version);
    le::put_u32(block + uid_at, theme.get_uuid());
    const std::string name = theme.get_name();
    // Capped at 100 bytes so the terminator written next stays inside the 101-byte field.
    const std::size_t name_bytes = std::min(name.size(), max_name_bytes);
    std::memcpy(block + name_at, name.data(), name_bytes);
    block[name_at + name_bytes] = 0;
    // The count includes the post-processing record, so ten anchors give 11.
    le::put_u16(block + count_at, static_cast<std::uint16_t>(anchors.size() + 1));

    std::uint8_t* record = block + head_size;
    const auto post = theme.get_post_processing_lut();
    write_lut_record(record, post ? post_processing_present : post_processing_absent, 0, post.get());
    for (const auto& anchor : anchors) {
        // Advancing before each write puts the anchors after the post-processing record.
        record += lut_record_size;
        write_lut_record(record, anchor.angle, 0, anchor.lut.get());
    }
    return true;
}

bool tintset_state_serializer_v1::deserialize(tintset_v1& theme, const std::uint8_t* block)
{
    const std::uint32_t format = le::get_u32(block + format_at);
    const std::uint16_t count = le::get_u16(block + count_at);
    // At most 11 records exactly fill the block, so no record is read past its end.
    if (le::get_u32(block + magic_at) != magic || format == 0 || count > max_luts)
        return false;

    const char* name_bytes = reinterpret_cast<const char*>(block + name_at);
    const std::size_t name_size =
        static_cast<std::size_t>(std::find(name_bytes, name_bytes + max_name_bytes, '\0') - name_bytes);
    theme.set_head_info(std::string(name_bytes, name_size), le::get_u32(block + uid_at), 0);

    const std::uint8_t* record = block + head_size;
    for (std::size_t i = 0; i < count; ++i, record += lut_record_size) {
        const float angle = read_lut_record_angle(record);
        // Before format 3 there is no post-processing record and record 0 is an anchor.
        if (i == 0 && format >= 3) {
            if (angle > 0.0f)
                theme.set_post_processing_lut(read_lut_record_table(record));
            continue;
        }
        theme.add_anchor_lut(read_lut_record_table(record), angle);
    }
    return true;
}

} // namespace vx1
