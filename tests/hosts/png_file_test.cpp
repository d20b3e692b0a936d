// PNG files of the tools: read back what was written, memory that follows the
// data a file really holds, and writes that replace a file whole or not at all.
#include "hosts/render/png_file.h"
#include "hosts/render/png_file_open.h"
#include "hosts/render/png_inflate_reader.h"
#include "tests/support/memory_peak.h"
#include "tests/support/png_bytes.h"
#include "tests/support/png_malformed.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A real image written by libpng: 8-bit RGBA, every pixel zero except a
// pattern in the first row, optionally interlaced.
void write_libpng(const fs::path& path, std::uint32_t width, std::uint32_t height, bool interlaced)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    int passes = png_set_interlace_handling(png);
    std::vector<std::uint8_t> row(std::size_t(width) * 4);
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width && y < 8; ++x)
                for (int k = 0; k < 4; ++k)
                    row[x * 4 + k] = std::uint8_t(x * 7 + y * 13 + k * 50);
            if (y == 8)
                std::fill(row.begin(), row.end(), 0);
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Runs body in a child process whose address space may grow by at most
// extra_bytes, so an attempt to take memory the data does not justify shows
// as a failure instead of as swapping. Returns the child's exit status.
template <typename body_t>
int in_child_with_memory_cap(std::size_t extra_bytes, body_t body)
{
    pid_t pid = ::fork();
    if (pid == 0) {
#if !defined(HUEDIAL_TEST_SHADOW_MEMORY)
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlim_t cap = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + extra_bytes;
        rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
#else
        (void)extra_bytes; // the sanitizer's shadow memory needs the whole address space
#endif
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

aehost::rgba_image pattern_image(int depth, std::uint32_t width, std::uint32_t height)
{
    aehost::rgba_image img;
    img.width = width;
    img.height = height;
    img.depth = depth;
    std::size_t n = std::size_t(width) * height * 4;
    for (std::size_t i = 0; i < n; ++i) {
        if (depth == 16)
            img.rgba16.push_back(std::uint16_t(i * 2654435761u >> 7));
        else
            img.rgba8.push_back(std::uint8_t(i * 2654435761u >> 11));
    }
    return img;
}

bool only_file_in(const fs::path& folder, const std::string& name)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names == std::vector<std::string>{name};
}

TEST(PngFile, WritesAndReadsBackBothDepthsAndInterlacedFiles)
{
    huedial_test::temp_folder dir("huedial-png");
    for (int depth : {8, 16}) {
        aehost::rgba_image img = pattern_image(depth, 37, 11), back;
        std::string error;
        ASSERT_TRUE(aehost::write_png((dir / "a.png").string(), img, error)) << error;
        ASSERT_TRUE(aehost::read_png((dir / "a.png").string(), back, error)) << error;
        EXPECT_EQ(back.depth, depth);
        EXPECT_EQ(back.width, 37u);
        EXPECT_EQ(back.height, 11u);
        EXPECT_EQ(back.rgba8, img.rgba8);
        EXPECT_EQ(back.rgba16, img.rgba16);
    }
    write_libpng(dir / "plain.png", 29, 17, false);
    write_libpng(dir / "adam7.png", 29, 17, true);
    aehost::rgba_image plain, adam7;
    std::string error;
    ASSERT_TRUE(aehost::read_png((dir / "plain.png").string(), plain, error)) << error;
    ASSERT_TRUE(aehost::read_png((dir / "adam7.png").string(), adam7, error)) << error;
    EXPECT_EQ(adam7.rgba8, plain.rgba8);
    EXPECT_EQ(plain.rgba8[4 * 29 + 5], std::uint8_t(29 * 0 + 13 * 1 + 5 / 4 * 7 + 50));
}

TEST(PngFile, AClaimedSizeTheDataCannotHoldIsRefusedWithoutTakingItsMemory)
{
    huedial_test::temp_folder dir("huedial-png");
    struct claim {
        const char* name;
        std::uint32_t width, height;
        std::size_t padding;
        bool interlaced;
        const char* message;
    };
    const claim claims[] = {
        // 1 GB of pixels from a 100-byte file: refused before any row.
        {"short.png", 16384, 16384, 0, false, "too short for its 16384x16384 image"},
        {"short-adam7.png", 16384, 16384, 0, true, "too short for its 16384x16384 image"},
        // Beyond the pixel cap: refused at once, whatever the file holds.
        {"edge.png", 65536, 65536, 0, false, "more than the 268435456 pixels"},
        {"over-cap.png", 16385, 16384, 4 << 20, false, "more than the 268435456 pixels"},
        {"wide.png", 65537, 1, 0, false, "out of range"},
        // Padded so that the size check lets them through: rows are decoded
        // until the data ends, memory growing only with them, for interlaced
        // files too (each pass grows as its rows arrive).
        {"padded.png", 16384, 16384, 4 << 20, false, "Not enough image data"},
        {"padded-adam7.png", 16384, 16384, 4 << 20, true, "Not enough image data"},
    };
    for (const claim& c : claims) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = huedial_test::claiming_png(c.width, c.height, c.padding, c.interlaced);
        if (!c.padding) {
            EXPECT_LT(bytes.size(), 1024u);
        }
        put_file(dir / c.name, bytes);
        std::string path = (dir / c.name).string();
        int status = in_child_with_memory_cap(std::size_t(256) << 20, [&] {
            aehost::rgba_image img;
            std::string error;
            if (aehost::read_png(path, img, error))
                return 2;
            std::fprintf(stderr, "%s\n", error.c_str());
            return error.find(c.message) != std::string::npos && error.find(path) == 0 ? 0 : 3;
        });
        EXPECT_EQ(status, 0);
    }
}

// A chunk that claims 2 GB in a file of a few dozen bytes: each reader finds
// the file's end, taking no more memory than it takes for a whole small file.
TEST(PngFile, AChunkLengthTheFileDoesNotHoldTakesNoMemoryForIt)
{
    huedial_test::temp_folder dir("huedial-png");
    put_file(dir / "small.png", huedial_test::solid_png(4, 2, 1, 2, 3));
    using reader_t = bool (*)(const std::string&, aehost::rgba_image&, std::string&, const aehost::png_io_options&);
    const struct {
        const char* name;
        reader_t read;
    } readers[] = {{"libpng", aehost::read_png}, {"zlib", aehost::read_png_with_zlib}};
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        const std::string small = (dir / "small.png").string();
        const std::int64_t baseline = huedial_test::peak_memory_growth_in_child([&] {
            aehost::rgba_image img;
            std::string error;
            reader.read(small, img, error, {});
        });
        ASSERT_GE(baseline, 0);
        for (const auto& file : huedial_test::malformed_pngs()) {
            if (file.name.find("-claims-") == std::string::npos)
                continue;
            SCOPED_TRACE(file.name);
            EXPECT_LT(file.bytes.size(), 200u);
            const std::string path = (dir / (file.name + ".png")).string();
            put_file(path, file.bytes);
            aehost::rgba_image img;
            std::string error;
            EXPECT_FALSE(reader.read(path, img, error, {}));
            EXPECT_EQ(error, path + ": " + aehost::png_truncated);
            const std::int64_t growth = huedial_test::peak_memory_growth_in_child([&] {
                aehost::rgba_image ignored;
                std::string ignored_error;
                reader.read(path, ignored, ignored_error, {});
            });
            ASSERT_GE(growth, 0);
            EXPECT_LT(growth, baseline + (std::int64_t(64) << 20));
        }
    }
}

#if !defined(HUEDIAL_TEST_SHADOW_MEMORY)
TEST(PngFile, AnImageTooLargeForMemoryEndsInAClearError)
{
    huedial_test::temp_folder dir("huedial-png");
    // 4096 x 4096 RGBA: 64 MB decoded from a file of about 70 kilobytes.
    write_libpng(dir / "large.png", 4096, 4096, false);
    std::string path = (dir / "large.png").string();
    int status = in_child_with_memory_cap(std::size_t(24) << 20, [&] {
        aehost::rgba_image img;
        std::string error;
        if (aehost::read_png(path, img, error))
            return 2;
        std::fprintf(stderr, "%s\n", error.c_str());
        return error == path + ": the 4096x4096 image is too large for memory" ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}
#endif

TEST(PngFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    huedial_test::temp_folder dir("huedial-png");
    const fs::path target = dir / "out.png";
    std::string error;
    ASSERT_TRUE(aehost::write_png(target.string(), pattern_image(8, 4, 4), error)) << error;
    const std::vector<std::uint8_t> old = file_bytes(target);

    // The file-size limit makes the write fail part way, as a full disk would;
    // it holds for root too.
    int status = in_child_with_memory_cap(std::size_t(1) << 30, [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string child_error;
        if (aehost::write_png(target.string(), pattern_image(16, 300, 300), child_error))
            return 2;
        std::fprintf(stderr, "%s\n", child_error.c_str());
        return child_error.rfind("cannot write " + target.string() + ": ", 0) == 0 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file_bytes(target), old);
    EXPECT_TRUE(only_file_in(dir.path(), "out.png"));

    // A target that cannot be replaced: a folder in the way.
    fs::create_directories(dir / "taken.png" / "inside");
    EXPECT_FALSE(aehost::write_png((dir / "taken.png").string(), pattern_image(8, 4, 4), error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "taken.png" / "inside"));
    fs::remove_all(dir / "taken.png");
    EXPECT_TRUE(only_file_in(dir.path(), "out.png"));

    EXPECT_FALSE(aehost::write_png((dir / "no-folder" / "x.png").string(), pattern_image(8, 4, 4), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST(PngFile, AReplacedFileKeepsItsPermissions)
{
    huedial_test::temp_folder dir("huedial-png");
    const fs::path target = dir / "out.png";
    std::string error;
    ASSERT_TRUE(aehost::write_png(target.string(), pattern_image(8, 2, 2), error)) << error;
    fs::permissions(target, fs::perms(0640));
    ASSERT_TRUE(aehost::write_png(target.string(), pattern_image(8, 3, 3), error)) << error;
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
}

} // namespace
