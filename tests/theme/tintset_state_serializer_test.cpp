/*
 * Tests for tintset_state_serializer_v1, which stores a theme as one fixed-size little-endian
 * block inside a byte vector at a given offset. The layout checked through u32_at and f32_at is:
 * magic, format, uid, a 101-byte NUL-padded name field, a u16 record count at 114, and from 116 up
 * to max_luts records of the file container's record size, the first holding the post-processing
 * table. Version and background are not stored. Writes resize the vector to offset plus block and
 * clear the block, and reads need the whole block after the offset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/theme/theme_test_support.h"
#include "theme/tintset_state_serializer.h"

namespace vx1 {
namespace {

using state = tintset_state_serializer_v1;
using test::table_t;
// 116 head bytes plus 11 record slots: 116 + 11 × 393224 = 4325580.
constexpr std::size_t block_size = 4325580;
// Same record size as the file container: an 8-byte head and r, g, b floats per cell.
constexpr std::size_t record_size = 393224;

std::uint32_t u32_at(const std::vector<std::uint8_t>& v, std::size_t at)
{
    // The top byte is widened first because v[at + 3] promotes to int, and shifting a value of
    // 0x80 or more left by 24 would overflow it.
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (std::uint32_t(v[at + 3]) << 24);
}

float f32_at(const std::vector<std::uint8_t>& v, std::size_t at)
{
    const std::uint32_t u = u32_at(v, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

tintset_v1 theme_with_anchors(std::size_t count)
{
    // The 100-byte background is there to show that blocks do not carry it.
    tintset_v1 t("Saved look", 6, 0x1234);
    t.set_background_data(std::vector<char>(100, 'p'));
    for (std::size_t i = 0; i < count; ++i)
        t.add_anchor_lut(test::random_table(static_cast<std::uint32_t>(100 + i)), 30.0f * static_cast<float>(i));
    return t;
}

TEST(StateBlock, SizeAndConstants)
{
    EXPECT_EQ(state::get_state_size(), block_size);
    EXPECT_EQ(state::max_luts, 11u);
    EXPECT_EQ(state::name_length, 101u);
}

TEST(StateBlock, LayoutOfAWrittenBlock)
{
    tintset_v1 t = theme_with_anchors(2);
    t.set_post_processing_lut(test::random_table(9));
    // Three 0xAB bytes before offset 3 show the writer keeps what precedes the block.
    std::vector<std::uint8_t> data(3, 0xAB);
    ASSERT_TRUE(state::write_theme_to_vector(t, data, 3));
    ASSERT_EQ(data.size(), 3 + block_size);
    EXPECT_EQ(data[0], 0xAB); // bytes before the offset stay
    const std::size_t at = 3;
    EXPECT_EQ(std::string(data.begin() + at, data.begin() + at + 4), "1vkz");
    EXPECT_EQ(u32_at(data, at + 4), 3u);
    // The uid follows the format directly; blocks have no version field.
    EXPECT_EQ(u32_at(data, at + 8), 0x1234u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[at + 12])), "Saved look");
    EXPECT_EQ(data[at + 113], 0);
    // Post-processing table plus two anchors.
    EXPECT_EQ(data[at + 114] | (data[at + 115] << 8), 3);
    // Its angle field reads 1.0 here.
    EXPECT_EQ(f32_at(data, at + 116), 1.0f);             // post-processing record first
    EXPECT_EQ(data[at + 116 + 4], 0);                     // edge not written in blocks
    EXPECT_EQ(f32_at(data, at + 116 + 8), test::random_table(9)->cells[0].r);
    // Anchor angles 0 and 30 follow the post-processing record.
    EXPECT_EQ(f32_at(data, at + 116 + record_size), 0.0f);
    EXPECT_EQ(f32_at(data, at + 116 + 2 * record_size), 30.0f);
    // Unused slots stay zero.
    const std::size_t unused = at + 116 + 3 * record_size;
    EXPECT_TRUE(std::all_of(data.begin() + unused, data.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(StateBlock, RoundTripKeepsUidNameAndTablesButNotVersionOrBackground)
{
    for (bool with_post : {false, true}) {
        tintset_v1 t = theme_with_anchors(3);
        if (with_post)
            t.set_post_processing_lut(test::random_table(9));
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(state::write_theme_to_vector(t, data, 0));
        tintset_v1 back;
        back.set_background_data(std::vector<char>{'k'});
        ASSERT_TRUE(state::read_theme_from_vector(back, data, 0));
        EXPECT_EQ(back.get_uuid(), 0x1234u);
        EXPECT_EQ(back.get_name(), "Saved look");
        // Version comes back 0 since it is not stored, and the one-byte background set before the
        // read stays.
        EXPECT_EQ(back.get_version(), 0u);
        EXPECT_EQ(back.get_background_raw_data_length(), 1u); // not touched
        const auto anchors = back.get_luts();
        ASSERT_EQ(anchors.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(anchors[i].angle, 30.0f * i);
            const auto want = test::random_table(static_cast<std::uint32_t>(100 + i));
            EXPECT_EQ(anchors[i].lut->cells, want->cells);
        }
        EXPECT_EQ(bool(back.get_post_processing_lut()), with_post);
        if (with_post) {
            EXPECT_EQ(back.get_post_processing_lut()->cells, test::random_table(9)->cells);
        }
    }
}

TEST(StateBlock, NamesAreCutToOneHundredBytes)
{
    struct name_case {
        std::size_t length, kept;
    } cases[] = {{150, 100}, {100, 100}, {99, 99}, {0, 0}};
    for (const auto& c : cases) {
        std::string name;
        for (std::size_t i = 0; i < c.length; ++i)
            name.push_back(static_cast<char>('a' + i % 26));
        tintset_v1 t(name, 1, 5);
        t.add_anchor_lut(test::random_table(1), 0.0f);
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(state::write_theme_to_vector(t, data, 0));
        // The terminator sits right after the kept bytes: byte 112 for a 100-byte name, the last
        // byte of the 101-byte field.
        EXPECT_EQ(data[12 + c.kept], 0);
        tintset_v1 back;
        ASSERT_TRUE(state::read_theme_from_vector(back, data, 0));
        EXPECT_EQ(back.get_name(), name.substr(0, c.kept));
    }
}

TEST(StateBlock, ReaderNeedsTheWholeBlockAfterTheOffset)
{
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(state::write_theme_to_vector(theme_with_anchors(2), data, 2));
    tintset_v1 back("keep", 3, 8);
    EXPECT_TRUE(state::read_theme_from_vector(back, data, 2));

    std::vector<std::uint8_t> short_by_one(data.begin(), data.end() - 1);
    // Exactly one byte short after offset 2.
    ASSERT_EQ(short_by_one.size() - 2, 4325579u);
    tintset_v1 untouched("keep", 3, 8);
    EXPECT_FALSE(state::read_theme_from_vector(untouched, short_by_one, 2));
    EXPECT_EQ(untouched.get_name(), "keep");
    EXPECT_EQ(untouched.get_uuid(), 8u);
    EXPECT_TRUE(untouched.get_luts().empty());
    // From offset 3 only block_size - 1 bytes remain, so this fails too.
    EXPECT_FALSE(state::read_theme_from_vector(untouched, data, 3));
    EXPECT_FALSE(state::read_theme_from_vector(untouched, data, data.size() + 1));
    EXPECT_FALSE(state::read_theme_from_vector(untouched, {}, 0));
}

TEST(StateBlock, BadHeadsAreRefused)
{
    std::vector<std::uint8_t> good;
    ASSERT_TRUE(state::write_theme_to_vector(theme_with_anchors(2), good, 0));
    struct patch {
        std::size_t at;
        std::uint8_t value;
    } patches[] = {{0, 'x'}, {3, 'q'}, {4, 0}, {114, 12}, {115, 1}};
    // The patches break the magic (bytes 0 and 3), make the format 0, and set the count to 12 or
    // to 3 + 256, both above max_luts.
    for (const auto& p : patches) {
        auto data = good;
        data[p.at] = p.value;
        tintset_v1 back;
        EXPECT_FALSE(state::read_theme_from_vector(back, data, 0)) << p.at;
    }
    auto eleven = good;
    eleven[114] = 11;
    tintset_v1 back;
    // A count of 11 reads every slot; those after the first become anchors, ten of them,
    // zero-filled ones included.
    EXPECT_TRUE(state::read_theme_from_vector(back, eleven, 0));
    EXPECT_EQ(back.get_luts().size(), 10u);
}

TEST(StateBlock, FormatOneTreatsTheFirstRecordAsAnAnchor)
{
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(state::write_theme_to_vector(theme_with_anchors(2), data, 0));
    // Without a post-processing table the writer put angle -1 in slot 0, and format 1 now reads
    // that slot as an anchor.
    data[4] = 1;
    tintset_v1 back;
    ASSERT_TRUE(state::read_theme_from_vector(back, data, 0));
    const auto anchors = back.get_luts();
    ASSERT_EQ(anchors.size(), 3u);
    EXPECT_EQ(anchors[0].angle, -1.0f);
    EXPECT_FALSE(back.get_post_processing_lut());
}

TEST(StateBlock, TenAnchorsFitElevenAreRefused)
{
    std::vector<std::uint8_t> data;
    // Ten anchors plus the post-processing slot use all 11 slots.
    ASSERT_TRUE(state::write_theme_to_vector(theme_with_anchors(10), data, 0));
    tintset_v1 back;
    ASSERT_TRUE(state::read_theme_from_vector(back, data, 0));
    EXPECT_EQ(back.get_luts().size(), 10u);

    // A stale block at the same place is cleared, so what is left is refused too.
    EXPECT_FALSE(state::write_theme_to_vector(theme_with_anchors(11), data, 0));
    EXPECT_EQ(data.size(), block_size);
    // The block is resized and cleared even though the write fails.
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0; }));
    tintset_v1 none;
    // A zeroed block has no magic, so it is refused.
    EXPECT_FALSE(state::read_theme_from_vector(none, data, 0));
}

TEST(StateBlock, WriterResizesTheVectorAndClearsTheBlock)
{
    std::vector<std::uint8_t> data(block_size + 500, 0xCD);
    ASSERT_TRUE(state::write_theme_to_vector(theme_with_anchors(1), data, 10));
    EXPECT_EQ(data.size(), block_size + 10); // longer vector cut
    EXPECT_EQ(data[9], 0xCD);
    // Byte 113 and the last byte of the unused slots are zero even though the vector held 0xCD
    // there.
    EXPECT_EQ(data[10 + 113], 0);
    EXPECT_EQ(data.back(), 0);
}

} // namespace
} // namespace vx1
