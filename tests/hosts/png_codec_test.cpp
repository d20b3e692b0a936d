// The tools' own PNG writer and zlib reader held against libpng: libpng reads
// back every pixel the writer wrote, the writer's bytes depend on the image
// alone (so a tool writes the same file on every platform and with any number
// of threads), colour tags go from input to output unchanged, and the zlib
// reader gives what the libpng reader gives for every kind of PNG file.
#include "hosts/render/png_file.h"
#include "hosts/render/png_inflate_reader.h"
#include "tests/support/png_bytes.h"
#include "tests/support/png_malformed.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a missing file gives an empty vector.
std::vector<std::uint8_t> file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// noise sets every byte at random, gradient rises with position plus a small random offset, and
// flat gives two bands of constant bytes.
enum class content { noise, gradient, flat };

// Rows of samples (big-endian for 16 bits) of any colour type and depth.
std::vector<std::vector<std::uint8_t>> rows_for(std::uint32_t width, std::uint32_t height, int channels, int depth,
                                                content kind, unsigned seed)
{
    // A fixed seed per case makes each image the same on every run.
    std::mt19937 random(seed);
    // Bits are rounded up to whole bytes. For example, width 13 with 1 channel at depth 2 is 26
    // bits, and (26 + 7) / 8 = 4 bytes.
    const std::size_t row_bytes = (std::size_t(width) * channels * depth + 7) / 8;
    std::vector<std::vector<std::uint8_t>> rows(height, std::vector<std::uint8_t>(row_bytes));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::size_t i = 0; i < row_bytes; ++i) {
            if (kind == content::noise)
                rows[y][i] = std::uint8_t(random());
            else if (kind == content::gradient)
                rows[y][i] = std::uint8_t(i * 3 + y * 5 + (random() % 3));
            else
                rows[y][i] = std::uint8_t(y < height / 2 ? 0x40 : 0xc0);
        }
    return rows;
}

// palette is a flat list of RGB triples. transparency holds per-index alphas for palette files.
// For other files it is a big-endian 16-bit key: two bytes for grey, six for RGB.
struct libpng_file {
    int colour;
    int depth;
    bool interlaced = false;
    std::vector<std::uint8_t> palette = {};
    std::vector<std::uint8_t> transparency = {};
};

// Writes a file with libpng's default settings.
void write_with_libpng(const fs::path& path, std::uint32_t width, std::uint32_t height, const libpng_file& kind,
                       const std::vector<std::vector<std::uint8_t>>& rows)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, kind.depth, kind.colour,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // Only whole triples are taken; one or two leftover bytes are dropped.
    for (std::size_t i = 0; i + 2 < kind.palette.size(); i += 3)
        colours.push_back({kind.palette[i], kind.palette[i + 1], kind.palette[i + 2]});
    if (!colours.empty())
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    png_color_16 key{};
    if (!kind.transparency.empty()) {
        if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, kind.transparency.data(), int(kind.transparency.size()), nullptr);
        } else {
            // One key value serves both grey and RGB files, e.g. bytes {0, 0x40} give 0x0040.
            // Green and blue are set only when six bytes are given.
            key.gray = key.red = png_uint_16(kind.transparency[0] << 8 | kind.transparency[1]);
            if (kind.transparency.size() >= 6) {
                key.green = png_uint_16(kind.transparency[2] << 8 | kind.transparency[3]);
                key.blue = png_uint_16(kind.transparency[4] << 8 | kind.transparency[5]);
            }
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    // libpng returns 7 passes for Adam7 and 1 otherwise; every row is handed over on each pass and
    // libpng takes the pixels that pass needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& row : rows)
            png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

aehost::rgba_image image_from_rows(std::uint32_t width, std::uint32_t height, int depth,
                                   const std::vector<std::vector<std::uint8_t>>& rows)
{
    aehost::rgba_image img;
    img.width = width;
    img.height = height;
    img.depth = depth;
    for (const auto& row : rows) {
        if (depth == 8) {
            img.rgba8.insert(img.rgba8.end(), row.begin(), row.end());
            continue;
        }
        for (std::size_t i = 0; i + 1 < row.size(); i += 2)
            img.rgba16.push_back(std::uint16_t(row[i] << 8 | row[i + 1]));
    }
    return img;
}

using huedial_test::png_chunks_of;

// The file decoded by libpng itself: colour type, depth and the rows as stored.
struct libpng_decoded {
    int colour = -1, depth = 0;
    std::vector<std::vector<std::uint8_t>> rows;
};

libpng_decoded decode_with_libpng(const fs::path& path)
{
    libpng_decoded out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any read error; an empty result (colour -1, no rows) makes the
    // caller's comparisons fail instead of crashing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return {};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.colour = png_get_color_type(png, info);
    out.depth = png_get_bit_depth(png, info);
    // No transformations are set, so each row comes back as stored in the file, with 16-bit
    // samples big-endian like rows_for's.
    out.rows.assign(png_get_image_height(png, info), std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : out.rows)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

TEST(PngWriter, LibpngReadsBackEveryPixelAndTheBytesDependOnTheImageAlone)
{
    huedial_test::temp_folder dir("huedial-png-codec");
    const struct {
        std::uint32_t width, height;
        int depth;
        bool alpha;
        content kind;
    } cases[] = {
        {1, 1, 8, true, content::noise},        {1, 9, 8, false, content::gradient},
        {9, 1, 16, true, content::gradient},    {37, 23, 8, false, content::noise},
        {37, 23, 16, false, content::gradient}, {64, 64, 8, true, content::flat},
        // More than one block of compressed data: cut, primed and joined.
        {700, 600, 8, true, content::noise},    {1000, 700, 8, false, content::gradient},
        {500, 400, 16, true, content::gradient}, {300, 1400, 16, false, content::noise},
    };
    // The seed goes up for each case, so no two cases share pixel data.
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.depth) +
                     (c.alpha ? " RGBA" : " RGB"));
        // The image as PNG rows of its own colour type, and as the tools hold it.
        const auto rows = rows_for(c.width, c.height, c.alpha ? 4 : 3, c.depth, c.kind, seed++);
        aehost::rgba_image img;
        img.width = c.width;
        img.height = c.height;
        img.depth = c.depth;
        img.alpha = c.alpha;
        for (const auto& row : rows)
            for (std::uint32_t x = 0; x < c.width; ++x)
                for (int k = 0; k < 4; ++k) {
                    // The offset of sample k of pixel x; for RGB at 16 bits, x = 2 and k = 1 give
                    // (2·3 + 1)·2 = 14. For RGB with k = 3 this points past the pixel, but it is
                    // not read then, because the fourth sample is set opaque.
                    const std::size_t at = (std::size_t(x) * (c.alpha ? 4 : 3) + std::size_t(k)) * (c.depth / 8);
                    const bool opaque = !c.alpha && k == 3;
                    if (c.depth == 8)
                        img.rgba8.push_back(opaque ? 255 : row[at]);
                    else
                        img.rgba16.push_back(opaque ? 65535 : std::uint16_t(row[at] << 8 | row[at + 1]));
                }
        std::string error;
        std::vector<std::uint8_t> first;
        // The same image is written with 1, 3 and 8 threads; the first file's bytes are the
        // reference, and each later file must match them exactly.
        for (unsigned threads : {1u, 3u, 8u}) {
            aehost::png_io_options options;
            options.threads = threads;
            ASSERT_TRUE(aehost::write_png((dir / "ours.png").string(), img, error, options)) << error;
            const auto bytes = file_bytes(dir / "ours.png");
            if (first.empty())
                first = bytes;
            EXPECT_TRUE(bytes == first) << threads << " threads";
        }
        const libpng_decoded back = decode_with_libpng(dir / "ours.png");
        EXPECT_EQ(back.colour, c.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(back.depth, c.depth);
        // Comparing with rows of the source colour type requires the writer to pick RGB or RGBA
        // from img.alpha and to keep the input depth.
        EXPECT_TRUE(back.rows == rows);
    }
}

void write_tagged(const fs::path& path, bool icc, int colour, std::uint32_t width, std::uint32_t height)
{
    const auto file = huedial_test::tagged_png(icc, std::uint8_t(colour), width, height);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

TEST(PngWriter, ColourTagsAndTheColourTypeGoFromInputToOutput)
{
    huedial_test::temp_folder dir("huedial-png-codec");
    // Only these chunk types count as colour tags; all other chunks are left out of the
    // comparison.
    const std::vector<std::string> carried = {"iCCP", "sRGB", "gAMA", "cHRM", "pHYs"};
    const struct {
        const char* name;
        bool icc;
        int colour;
        bool alpha;
    } cases[] = {
        {"rgb with a profile", true, PNG_COLOR_TYPE_RGB, false},
        {"rgba in sRGB", false, PNG_COLOR_TYPE_RGB_ALPHA, true},
        {"grey in sRGB", false, PNG_COLOR_TYPE_GRAY, false},
        // A grey profile has no place in the RGB output: left behind, said.
        {"grey with a profile", true, PNG_COLOR_TYPE_GRAY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_tagged(dir / "tagged.png", c.icc, c.colour, 40, 30);
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> tags;
        for (const auto& chunk : png_chunks_of(file_bytes(dir / "tagged.png")))
            if (std::find(carried.begin(), carried.end(), chunk.first) != carried.end())
                tags.push_back(chunk);
        // Used only in the failure message, to show every chunk the input actually has.
        std::string listed;
        for (const auto& chunk : png_chunks_of(file_bytes(dir / "tagged.png")))
            listed += chunk.first + " ";
        // A file with a profile must carry one more of these tags than one without.
        ASSERT_EQ(tags.size(), c.icc ? 4u : 3u) << listed;
        const bool grey_profile = c.icc && c.colour == PNG_COLOR_TYPE_GRAY;
        // The first carried chunk is taken to be the profile, which is not expected in the output.
        if (grey_profile)
            tags.erase(tags.begin());

        aehost::rgba_image libpng_read, zlib_read;
        std::string error;
        ASSERT_TRUE(aehost::read_png((dir / "tagged.png").string(), libpng_read, error)) << error;
        ASSERT_TRUE(aehost::read_png_with_zlib((dir / "tagged.png").string(), zlib_read, error)) << error;
        EXPECT_EQ(libpng_read.alpha, c.alpha);
        EXPECT_EQ(zlib_read.alpha, c.alpha);
        // Both readers must agree on the chunks kept and on what was left behind.
        EXPECT_TRUE(zlib_read.chunks == libpng_read.chunks);
        EXPECT_EQ(libpng_read.left_behind.size(), grey_profile ? 1u : 0u);
        EXPECT_EQ(zlib_read.left_behind, libpng_read.left_behind);
        ASSERT_TRUE(aehost::write_png((dir / "out.png").string(), libpng_read, error)) << error;

        // The output holds the same tags, byte for byte and in order, before
        // its image data; RGB and grey come out as RGB, RGBA as RGBA.
        const auto out = png_chunks_of(file_bytes(dir / "out.png"));
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out_tags;
        // first_idat starts at out.size(), meaning no IDAT seen yet. A tag is checked before the
        // first IDAT updates it, so a tag after any image data fails.
        std::size_t first_idat = out.size();
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (std::find(carried.begin(), carried.end(), out[i].first) != carried.end()) {
                out_tags.push_back(out[i]);
                EXPECT_LT(i, first_idat);
            }
            if (out[i].first == "IDAT" && first_idat == out.size())
                first_idat = i;
        }
        EXPECT_TRUE(out_tags == tags);
        ASSERT_FALSE(out.empty());
        // Byte 9 of the first chunk is read as the colour type, its place in IHDR data: 2 means
        // RGB and 6 means RGBA.
        EXPECT_EQ(out[0].second[9], c.alpha ? 6 : 2) << "colour type";
    }
}

TEST(PngZlibReader, GivesWhatTheLibpngReaderGivesForEveryKindOfFile)
{
    huedial_test::temp_folder dir("huedial-png-codec");
    // Every index a depth can hold names a colour of these.
    auto palette_of = [](int depth) {
        std::vector<std::uint8_t> colours;
        for (int i = 0; i < (1 << depth) * 3; ++i)
            colours.push_back(std::uint8_t(i * 37 + 11));
        return colours;
    };
    const struct {
        const char* name;
        libpng_file kind;
        int channels;
    } cases[] = {
        {"grey 1", {PNG_COLOR_TYPE_GRAY, 1}, 1},
        {"grey 2 keyed", {PNG_COLOR_TYPE_GRAY, 2, false, {}, {0, 1}}, 1},
        {"grey 4", {PNG_COLOR_TYPE_GRAY, 4}, 1},
        {"grey 8 keyed", {PNG_COLOR_TYPE_GRAY, 8, false, {}, {0, 0x40}}, 1},
        {"grey 16", {PNG_COLOR_TYPE_GRAY, 16}, 1},
        {"grey alpha 8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, 2},
        {"grey alpha 16 interlaced", {PNG_COLOR_TYPE_GRAY_ALPHA, 16, true}, 2},
        {"rgb 8 keyed", {PNG_COLOR_TYPE_RGB, 8, false, {}, {0, 0x40, 0, 0x40, 0, 0x40}}, 3},
        {"rgb 16", {PNG_COLOR_TYPE_RGB, 16}, 3},
        {"palette 1", {PNG_COLOR_TYPE_PALETTE, 1, false, palette_of(1)}, 1},
        {"palette 2 with alpha", {PNG_COLOR_TYPE_PALETTE, 2, false, palette_of(2), {0, 128, 255}}, 1},
        {"palette 4 interlaced", {PNG_COLOR_TYPE_PALETTE, 4, true, palette_of(4)}, 1},
        {"palette 8", {PNG_COLOR_TYPE_PALETTE, 8, false, palette_of(8)}, 1},
        {"rgba 8 interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, 4},
        {"rgba 16", {PNG_COLOR_TYPE_RGB_ALPHA, 16}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Odd and 1-pixel widths leave part of the last byte of a row as padding at low depths,
        // e.g. 13 pixels at depth 1 fill 2 bytes. The width also serves as the seed.
        for (auto [width, height] : {std::pair{13u, 9u}, std::pair{1u, 1u}, std::pair{5u, 3u}}) {
            // Keyed files need pixels that match the key.
            const bool keyed = !c.kind.transparency.empty() && c.kind.colour != PNG_COLOR_TYPE_PALETTE;
            // Flat rows start with bytes of 0x40, which match the keys used. At 8 bits, grey 0x40
            // and RGB 0x40 0x40 0x40 match directly. At depth 2, 0x40 holds the samples 1, 0, 0,
            // 0, so its first pixel matches key 1.
            const auto rows =
                rows_for(width, height, c.channels, c.kind.depth, keyed ? content::flat : content::noise, width);
            write_with_libpng(dir / "kind.png", width, height, c.kind, rows);
            aehost::rgba_image expected, got;
            std::string error;
            // The libpng reader's output is the reference that the zlib reader must reproduce
            // field by field.
            ASSERT_TRUE(aehost::read_png((dir / "kind.png").string(), expected, error)) << error;
            ASSERT_TRUE(aehost::read_png_with_zlib((dir / "kind.png").string(), got, error)) << error;
            EXPECT_EQ(got.width, expected.width);
            EXPECT_EQ(got.height, expected.height);
            EXPECT_EQ(got.depth, expected.depth);
            EXPECT_TRUE(got.rgba8 == expected.rgba8);
            EXPECT_TRUE(got.rgba16 == expected.rgba16);
            EXPECT_EQ(got.alpha, expected.alpha);
        }
    }
}

TEST(PngZlibReader, RefusesDamagedFilesAsTheLibpngReaderDoes)
{
    huedial_test::temp_folder dir("huedial-png-codec");
    const auto rows = rows_for(40, 30, 4, 8, content::noise, 5);
    write_with_libpng(dir / "good.png", 40, 30, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, rows);
    const auto good = file_bytes(dir / "good.png");
    const struct {
        const char* name;
        std::size_t keep;    // bytes kept from the start
        // Because 0 means no flip, the first byte cannot be damaged, so "not a PNG" flips byte 1
        // instead.
        std::size_t flip_at; // byte whose bits are flipped, 0 for none
    } cases[] = {
        {"signature only", 8, 0},
        {"cut inside the header", 20, 0},
        {"cut inside the image data", good.size() / 2, 0},
        {"no end chunk", good.size() - 12, 0},
        {"header CRC damaged", good.size(), 30},
        {"image data damaged", good.size(), good.size() / 2},
        {"not a PNG", good.size(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + std::ptrdiff_t(c.keep));
        if (c.flip_at)
            bytes[c.flip_at] ^= 0xff;
        std::ofstream(dir / "bad.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        aehost::rgba_image libpng_image, zlib_image;
        std::string libpng_error, zlib_error;
        // Both readers must refuse; only the zlib reader's message is checked.
        EXPECT_FALSE(aehost::read_png((dir / "bad.png").string(), libpng_image, libpng_error));
        EXPECT_FALSE(aehost::read_png_with_zlib((dir / "bad.png").string(), zlib_image, zlib_error));
        // rfind with position 0 returns 0 only when the message starts with the file's path.
        EXPECT_EQ(zlib_error.rfind((dir / "bad.png").string(), 0), 0u) << zlib_error;
    }
}

TEST(PngZlibReader, GivesTheLibpngReadersImageOrRefusalForMalformedFiles)
{
    huedial_test::temp_folder dir("huedial-png-codec");
    for (const auto& file : huedial_test::malformed_pngs()) {
        SCOPED_TRACE(file.name);
        const fs::path path = dir / (file.name + ".png");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        aehost::rgba_image libpng_image, zlib_image;
        std::string libpng_error, zlib_error;
        const bool libpng_read = aehost::read_png(path.string(), libpng_image, libpng_error);
        const bool zlib_read = aehost::read_png_with_zlib(path.string(), zlib_image, zlib_error);
        // ASSERT stops a case where the readers disagree before any image comparison, and prints
        // both errors.
        ASSERT_EQ(zlib_read, libpng_read) << "libpng: " << libpng_error << "\nzlib: " << zlib_error;
        // When both readers refuse, there is nothing further to compare.
        if (!libpng_read)
            continue;
        EXPECT_EQ(zlib_image.width, libpng_image.width);
        EXPECT_EQ(zlib_image.height, libpng_image.height);
        EXPECT_EQ(zlib_image.depth, libpng_image.depth);
        EXPECT_EQ(zlib_image.alpha, libpng_image.alpha);
        EXPECT_TRUE(zlib_image.rgba8 == libpng_image.rgba8);
        EXPECT_TRUE(zlib_image.rgba16 == libpng_image.rgba16);
    }
}

} // namespace
