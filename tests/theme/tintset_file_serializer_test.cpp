/*
 * Tests for tintset_file_serializer_v1, which writes a theme as a little-endian container and
 * reads it back from a stream, from a byte vector at an offset, or from a file. The
 * container_builder and u32_at/f32_at helpers spell out and inspect the format-three layout
 * directly: magic, format, version, uid, background length and bytes, a u16 name length and name,
 * a u16 record count, then fixed-size records whose first one holds the post-processing table.
 * prefix_buf feeds the reader a cut-short copy, seekable or not, to check that each truncation is
 * refused before the target theme changes. File tests cover the size limit, FIFOs, whole
 * replacement of an old file and name-length limits, and the last test checks the hex file-name
 * helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/theme/theme_test_support.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {
namespace {

using serializer = tintset_file_serializer_v1;
using test::table_t;
// Each record is an 8-byte head (f32 angle, u16 32, u16 0, as record() writes) followed by r, g
// and b floats for every cell: 8 + 12 × 32768 = 393224.
constexpr std::size_t record_size = 393224;

// Little-endian container bytes built by hand, field by field.
struct container_builder {
    // Built up in write order; tests hand it to read_prefix whole.
    std::string bytes;
    void u16(std::uint16_t v)
    {
        bytes.push_back(char(v & 0xff));
        bytes.push_back(char(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xff));
    }
    void f32(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void text(const std::string& s) { bytes += s; }
    // Alpha is not written, only r, g and b per cell, which is why read-back alpha is checked
    // against 1.0.
    void record(float angle, const table_t& t)
    {
        f32(angle);
        u16(32);
        u16(0);
        for (const auto& c : t.cells) {
            f32(c.r);
            f32(c.g);
            f32(c.b);
        }
    }
};

std::uint32_t u32_at(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    // Folds the four bytes from the highest address down, so s[at] ends up as the lowest byte.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

float f32_at(const std::string& s, std::size_t at)
{
    const std::uint32_t u = u32_at(s, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A read-only view of the first `size` bytes, seekable or not.
class prefix_buf : public std::streambuf {
public:
    prefix_buf(const std::string& s, std::size_t size, bool seekable) : seekable_(seekable)
    {
        // Only the get area is set, so nothing is ever written through the cast; the view ends at
        // size, not at the string's end.
        char* p = const_cast<char*>(s.data());
        setg(p, p, p + size);
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        // Refusing every seek makes the stream's length unknowable, so the reader must detect the
        // end by reading.
        if (!seekable_)
            return pos_type(off_type(-1));
        // base is the offset of the start, the current read position, or the end of the view, all
        // measured from eback().
        const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
        // Targets before the start or past the view's end fail like an unseekable stream rather
        // than being clamped.
        if (base + off < 0 || base + off > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + base + off, egptr());
        return pos_type(base + off);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode m) override { return seekoff(off_type(pos), std::ios_base::beg, m); }

private:
    bool seekable_;
};

bool read_prefix(tintset_v1& theme, const std::string& bytes, std::size_t size, bool seekable)
{
    prefix_buf buf(bytes, size, seekable);
    std::istream in(&buf);
    // The std::istream only borrows buf, so both must live within this call.
    return serializer::read_theme_from_stream(theme, in);
}

std::string written(const tintset_v1& theme)
{
    std::ostringstream out(std::ios::binary);
    // A failed write marks the calling test failed but still returns whatever bytes were produced.
    EXPECT_TRUE(serializer::write_theme_to_stream(theme, out));
    return out.str();
}

void expect_same_colours(const table_t& got, const table_t& want)
{
    for (std::size_t i = 0; i < table_t::cell_count; ++i) {
        ASSERT_EQ(got.cells[i].r, want.cells[i].r);
        ASSERT_EQ(got.cells[i].g, want.cells[i].g);
        ASSERT_EQ(got.cells[i].b, want.cells[i].b);
        // Alpha is not stored in the container, so every read-back cell must come back opaque.
        ASSERT_EQ(got.cells[i].a, 1.0f);
    }
}

class Container : public ::testing::Test {
protected:
    // The uid 0xABCDEF has bits in three bytes, so a byte-order slip would show in the uid checks.
    Container() : theme("Grün & Gold", 5, 0xABCDEF)
    {
        // The background includes a zero byte, so it can only be recovered through its length
        // field.
        theme.set_background_data(std::vector<char>{'\x89', 'P', 'N', 'G', '\0', '\x7f'});
        // Anchors are added out of angle order; the reads below expect them back in insertion
        // order, 300 then 20.5.
        theme.add_anchor_lut(test::random_table(1), 300.0f);
        theme.add_anchor_lut(test::random_table(2), 20.5f);
    }
    tintset_v1 theme;
};

TEST_F(Container, WritesFormatThreeFieldByField)
{
    const std::string bytes = written(theme);
    EXPECT_EQ(bytes.substr(0, 4), "1vkq");
    EXPECT_EQ(u32_at(bytes, 4), 3u);
    EXPECT_EQ(u32_at(bytes, 8), 5u);
    EXPECT_EQ(u32_at(bytes, 12), 0xABCDEFu);
    EXPECT_EQ(u32_at(bytes, 16), 6u);
    // The name length follows the 20-byte head (magic, format, version, uid, background length)
    // and the 6 background bytes.
    const std::size_t name_at = 20 + 6;
    EXPECT_EQ(bytes[name_at] | (bytes[name_at + 1] << 8), 12); // "Grün & Gold" is 12 UTF-8 bytes
    EXPECT_EQ(bytes.substr(name_at + 2, 12), "Grün & Gold");
    const std::size_t count_at = name_at + 2 + 12;
    // Three records: the post-processing slot plus the two anchors.
    EXPECT_EQ(bytes[count_at], 3);
    const std::size_t records_at = count_at + 2;
    EXPECT_EQ(bytes.size(), records_at + 3 * record_size);
    // Record 0: no post-processing table, angle −1, zero cells.
    EXPECT_EQ(f32_at(bytes, records_at), -1.0f);
    // Low byte of the u16 32 in the record head.
    EXPECT_EQ(bytes[records_at + 4], 32);
    EXPECT_TRUE(std::all_of(bytes.begin() + records_at + 6, bytes.begin() + records_at + record_size,
                            [](char b) { return b == 0; }));
    EXPECT_EQ(f32_at(bytes, records_at + record_size), 300.0f);
    // Adding 8 skips the record head to the first cell's red channel.
    EXPECT_EQ(f32_at(bytes, records_at + record_size + 8), test::random_table(1)->cells[0].r);
    EXPECT_EQ(f32_at(bytes, records_at + 2 * record_size), 20.5f);
}

TEST_F(Container, RoundTripKeepsHeadAnchorsAndBackground)
{
    for (bool with_post : {false, true}) {
        // The fixture theme persists across both passes, so the second pass adds a post-processing
        // table to it.
        if (with_post)
            theme.set_post_processing_lut(test::random_table(3));
        tintset_v1 back;
        ASSERT_TRUE(serializer::read_theme_from_vector(back, [&] {
            const std::string s = written(theme);
            return std::vector<std::uint8_t>(s.begin(), s.end());
        }(), 0));
        EXPECT_EQ(back.get_name(), theme.get_name());
        EXPECT_EQ(back.get_uuid(), 0xABCDEFu);
        EXPECT_EQ(back.get_version(), 5u);
        ASSERT_EQ(back.get_background_raw_data_length(), 6u);
        EXPECT_EQ(std::memcmp(back.get_background_raw_data(), theme.get_background_raw_data(), 6), 0);
        const auto anchors = back.get_luts();
        ASSERT_EQ(anchors.size(), 2u);
        EXPECT_EQ(anchors[0].angle, 300.0f);
        EXPECT_EQ(anchors[1].angle, 20.5f);
        expect_same_colours(*anchors[0].lut, *test::random_table(1));
        expect_same_colours(*anchors[1].lut, *test::random_table(2));
        if (with_post) {
            ASSERT_TRUE(back.get_post_processing_lut());
            expect_same_colours(*back.get_post_processing_lut(), *test::random_table(3));
        } else {
            EXPECT_FALSE(back.get_post_processing_lut());
        }
    }
}

TEST_F(Container, OlderFormatsReadEveryRecordAsAnAnchor)
{
    const table_t a = *test::random_table(4), b = *test::random_table(5);
    for (std::uint32_t format : {1u, 2u}) {
        container_builder c;
        c.text("1vkq");
        c.u32(format);
        // Only format two and later carry a version field; format one reads back as version 1.
        if (format >= 2)
            c.u32(8);
        c.u32(77);
        // Sits where format three keeps the background length, so no background is read.
        c.u32(0);
        c.u16(3);
        c.text("Old");
        c.u16(2);
        // In older formats even the first record, at angle -1, becomes an anchor rather than the
        // post-processing table.
        c.record(-1.0f, a);
        c.record(90.0f, b);
        tintset_v1 back;
        ASSERT_TRUE(read_prefix(back, c.bytes, c.bytes.size(), true)) << format;
        EXPECT_EQ(back.get_version(), format == 1 ? 1u : 8u);
        EXPECT_EQ(back.get_uuid(), 77u);
        EXPECT_EQ(back.get_name(), "Old");
        EXPECT_EQ(back.get_background_raw_data_length(), 0u);
        EXPECT_FALSE(back.get_post_processing_lut());
        const auto anchors = back.get_luts();
        ASSERT_EQ(anchors.size(), 2u);
        EXPECT_EQ(anchors[0].angle, -1.0f);
        expect_same_colours(*anchors[0].lut, a);
        EXPECT_EQ(anchors[1].angle, 90.0f);
    }
}

TEST_F(Container, FormatThreeDropsAPostRecordAtOrBelowZero)
{
    // Only a strictly positive angle on the first record keeps it as post-processing; 0 and -1
    // drop it, and either way it never becomes an anchor.
    for (float angle : {0.0f, -1.0f, 0.5f}) {
        container_builder c;
        c.text("1vkq");
        c.u32(3);
        c.u32(1);
        c.u32(2);
        c.u32(0);
        c.u16(0);
        c.u16(1);
        c.record(angle, *test::random_table(6));
        tintset_v1 back;
        ASSERT_TRUE(read_prefix(back, c.bytes, c.bytes.size(), true));
        EXPECT_EQ(bool(back.get_post_processing_lut()), angle > 0.0f);
        EXPECT_TRUE(back.get_luts().empty());
    }
}

TEST_F(Container, WrongMagicOrFormatZeroIsRefused)
{
    std::string bytes = written(theme);
    std::string bad_magic = bytes;
    // Changes the last magic byte.
    bad_magic[3] = 'z';
    std::string format_zero = bytes;
    // Format 3 is stored little-endian, so zeroing its low byte makes the format 0.
    format_zero[4] = 0;
    for (const std::string* s : {&bad_magic, &format_zero}) {
        tintset_v1 back;
        EXPECT_FALSE(read_prefix(back, *s, s->size(), true));
    }
}

// Every cut-short container is refused and the theme keeps what it had,
// whether the reader can learn the stream's length or has to find its end.
TEST_F(Container, EveryTruncatedLengthIsRefusedBeforeTheThemeIsTouched)
{
    theme.set_post_processing_lut(test::random_table(7));
    const std::string bytes = written(theme);
    // head is the byte count before the three records.
    const std::size_t head = bytes.size() - 3 * record_size;
    const auto untouched = [](const tintset_v1& t) {
        return t.get_name() == "keep" && t.get_uuid() == 99 && t.get_version() == 4 && t.get_luts().empty() &&
               !t.get_post_processing_lut() && t.get_background_raw_data_length() == 0;
    };
    // With seeking, every length from 0 up to one short of whole is tried.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // Each target starts from a known state, so any partial change by the reader is caught by
        // untouched().
        tintset_v1 target("keep", 4, 99);
        ASSERT_FALSE(read_prefix(target, bytes, size, true)) << size;
        ASSERT_TRUE(untouched(target)) << size;
    }
    // Without seeking, each cut is found by reading up to it.
    for (std::size_t size = 0; size < bytes.size(); size += (size < head + 16 ? 1 : 65537)) {
        tintset_v1 target("keep", 4, 99);
        ASSERT_FALSE(read_prefix(target, bytes, size, false)) << size;
        ASSERT_TRUE(untouched(target)) << size;
    }
    // Extra unseekable cuts right at the end and around the start of the last record, which the
    // sampled loop may skip.
    for (std::size_t size : {bytes.size() - 1, bytes.size() - record_size, bytes.size() - record_size + 7}) {
        tintset_v1 target("keep", 4, 99);
        EXPECT_FALSE(read_prefix(target, bytes, size, false)) << size;
    }
    tintset_v1 whole;
    // The same unseekable path accepts the whole container, so the refusals above come from
    // truncation alone.
    EXPECT_TRUE(read_prefix(whole, bytes, bytes.size(), false));
    EXPECT_EQ(whole.get_luts().size(), 2u);
}

TEST_F(Container, HugeDeclaredLengthsFailWithoutReadingOn)
{
    container_builder c;
    c.text("1vkq");
    c.u32(3);
    c.u32(1);
    c.u32(2);
    // Such a length must be refused whether or not the stream can report its size.
    c.u32(0xFFFFFFF0u); // background far beyond the data
    c.text(std::string(64, 'x'));
    for (bool seekable : {true, false}) {
        tintset_v1 back;
        EXPECT_FALSE(read_prefix(back, c.bytes, c.bytes.size(), seekable));
    }
    container_builder r;
    r.text("1vkq");
    r.u32(3);
    r.u32(1);
    r.u32(2);
    r.u32(0);
    r.u16(0);
    // With no background and an empty name, this count is the only thing out of reach.
    r.u16(0xFFFF); // records far beyond the data
    r.text(std::string(100, '\0'));
    tintset_v1 back;
    EXPECT_FALSE(read_prefix(back, r.bytes, r.bytes.size(), true));
    EXPECT_FALSE(read_prefix(back, r.bytes, r.bytes.size(), false));
}

TEST_F(Container, VectorReadStartsAtTheOffset)
{
    const std::string bytes = written(theme);
    // Five 0xEE bytes precede the container, so offset 0 meets them instead of the magic.
    std::vector<std::uint8_t> data(5 + bytes.size(), 0xEE);
    std::copy(bytes.begin(), bytes.end(), data.begin() + 5);
    tintset_v1 back;
    EXPECT_TRUE(serializer::read_theme_from_vector(back, data, 5));
    EXPECT_EQ(back.get_uuid(), 0xABCDEFu);
    tintset_v1 other;
    EXPECT_FALSE(serializer::read_theme_from_vector(other, data, 0));
    // An offset at or past the end leaves no bytes, and the read fails.
    EXPECT_FALSE(serializer::read_theme_from_vector(other, data, data.size()));
    EXPECT_FALSE(serializer::read_theme_from_vector(other, data, data.size() + 10));
}

TEST_F(Container, FilesAreWrittenAndReadBack)
{
    // The random seed and fixture address make the folder name unlikely to clash with other runs.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("huedial_container_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "theme_00abcdef.hdx").string();
    {
        std::ofstream old(path);
        old << std::string(5000000, 'x'); // replaced, not appended to
    }
    ASSERT_TRUE(serializer::write_theme_to_file(theme, path));
    // Equal sizes show that nothing of the larger old file survived past the new container.
    EXPECT_EQ(std::filesystem::file_size(path), written(theme).size());
    tintset_v1 back;
    EXPECT_TRUE(serializer::read_theme_from_file(back, path));
    EXPECT_EQ(back.get_name(), "Grün & Gold");
    EXPECT_EQ(back.get_luts().size(), 2u);

    EXPECT_FALSE(serializer::read_theme_from_file(back, (dir / "missing.hdx").string()));
    // The parent directories do not exist, so the write fails.
    EXPECT_FALSE(serializer::write_theme_to_file(theme, (dir / "no" / "such" / "dir.hdx").string()));
    std::filesystem::remove_all(dir);
}

// Files come from outside: only regular files up to the size limit are read,
// the open never waits, and a write is whole or leaves the old file.
TEST_F(Container, FilesAreReadOnlyWhenRegularAndWithinTheLimit)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("huedial_container_files_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A whole container padded to exactly the limit reads; one byte more does not.
    const std::string bytes = written(theme);
    const auto at_limit = dir / "at_limit.hdx";
    std::ofstream(at_limit, std::ios::binary) << bytes;
    // resize_file pads with zero bytes, so data after a whole container does not stop it being
    // read.
    std::filesystem::resize_file(at_limit, serializer::file_size_limit);
    tintset_v1 back;
    EXPECT_TRUE(serializer::read_theme_from_file(back, at_limit.string()));
    std::filesystem::resize_file(at_limit, serializer::file_size_limit + 1);
    tintset_v1 refused;
    EXPECT_FALSE(serializer::read_theme_from_file(refused, at_limit.string()));
    // A refused file leaves the theme as default-constructed, with an empty name.
    EXPECT_EQ(refused.get_name(), "");

    // In a child: an open that waited on the FIFO would show as a failure.
    const auto fifo = dir / "pipe.hdx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = ::fork();
    // alarm kills the child after 10 seconds if an open blocks; the parent then sees no normal
    // exit and the expectation fails.
    if (child == 0) {
        ::alarm(10);
        tintset_v1 t;
        const bool read = serializer::read_theme_from_file(t, fifo.string());
        // The child exits 0 only if both the read and the write through the FIFO were refused.
        const bool written_through = serializer::write_theme_to_file(t, fifo.string());
        ::_exit(!read && !written_through ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The write did not replace the FIFO with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // Written beside the file and renamed: nothing else is left in the folder.
    ASSERT_TRUE(serializer::write_theme_to_file(theme, at_limit.string()));
    EXPECT_EQ(std::filesystem::file_size(at_limit), bytes.size());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // No temporary file is left beside the target after the rename.
    EXPECT_EQ(names, (std::vector<std::string>{"at_limit.hdx", "pipe.hdx"}));
    std::filesystem::remove_all(dir);
}

TEST_F(Container, NamesTooLongForTheirFieldAreNotWritten)
{
    // 70000 bytes cannot fit the u16 name length, whose largest value is 65535.
    tintset_v1 t(std::string(70000, 'n'), 1, 1);
    std::ostringstream out;
    EXPECT_FALSE(serializer::write_theme_to_stream(t, out));
    // The stream gets no partial container.
    EXPECT_TRUE(out.str().empty());
    // An existing file of that name is kept as it was.
    const auto path = std::filesystem::temp_directory_path() /
                      ("huedial_long_name_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".hdx");
    std::ofstream(path) << "previous";
    EXPECT_FALSE(serializer::write_theme_to_file(t, path.string()));
    // "previous" is 8 bytes, so the file is unchanged.
    EXPECT_EQ(std::filesystem::file_size(path), 8u);
    std::filesystem::remove(path);

    // 65535, the largest u16 value, still fits.
    tintset_v1 fits(std::string(65535, 'n'), 1, 1);
    std::ostringstream ok;
    EXPECT_TRUE(serializer::write_theme_to_stream(fits, ok));
    tintset_v1 back;
    const std::string bytes = ok.str();
    ASSERT_TRUE(read_prefix(back, bytes, bytes.size(), true));
    EXPECT_EQ(back.get_name().size(), 65535u);
}

TEST(ThemeFileNames, HexTextsBothWays)
{
    // Eight lowercase digits, zero-padded; a null prefix or suffix adds nothing.
    EXPECT_EQ(serializer::unsignedIntToHexWithPrefixAndSuffix(0xABCDEF, nullptr, nullptr), "00abcdef");
    EXPECT_EQ(serializer::unsignedIntToHexWithPrefixAndSuffix(1, "theme_", ".hdx"), "theme_00000001.hdx");
    EXPECT_EQ(serializer::unsignedIntToHexWithPrefixAndSuffix(255, "theme_", nullptr), "theme_000000ff");
    EXPECT_EQ(serializer::unsignedIntToHexWithPrefixAndSuffix(0xFFFFFFFF, nullptr, ".hdx"), "ffffffff.hdx");

    struct hex_case {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"00abcdef", 0xABCDEF}, {"ABCDEF", 0xABCDEF}, {"", 0},          {"xyz", 0},
        {"  \t1f", 0x1F},       {"0x1F", 0x1F},       {"12zz", 0x12},   {"ffffffff", 0xFFFFFFFF},
        {"123456789", 0xFFFFFFFF}, {"theme", 0},     {"0", 0},
    };
    // Parsing skips leading whitespace, accepts an optional 0x, stops at the first non-hex
    // character, and gives 0 when no digit is read; the nine-digit 123456789 exceeds 32 bits and
    // saturates to 0xFFFFFFFF.
    for (const auto& c : cases)
        EXPECT_EQ(serializer::hexToUnsignedInt(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
} // namespace vx1
