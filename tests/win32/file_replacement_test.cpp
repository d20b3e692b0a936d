// The file layer on Windows: the temporary file beside the target replaces
// it in one move (also over an existing file, which a plain rename refuses
// there), names outside the ANSI code page reach the wide calls, a failure
// leaves the target as it was with no temporary file behind, a read-only
// file or a name too long is refused before anything is written, and only
// regular files are read.
#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/file_system.h"
#include "framework/files/input_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> entries_of(const fs::path& folder)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path().filename());
    return entries;
}

bool write_whole(const std::string& path, const std::string& text, std::string& error)
{
    return vx1::write_whole_file(vx1::path_from_utf8(path), text.data(), text.size(), error);
}

TEST(FileReplacement, NewAndExistingFilesAreReplacedWhole)
{
    huedial_test::temp_folder dir("huedial-replace");
    const struct {
        const char* name; // UTF-8
        bool exists_before;
    } cases[] = {{"new.png", false},
                 {"old.png", true},
                 {"gr\xc3\xbcn \xe2\x82\xac.png", true},
                 {"\xc5\x91 \xe4\xb8\xad.png", true}}; // U+0151 and U+4E2D: in no ANSI code page together
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir.path() / vx1::path_from_utf8(c.name);
        if (c.exists_before)
            std::ofstream(target, std::ios::binary) << "the old and longer content";
        std::string error;
        ASSERT_TRUE(write_whole(vx1::path_to_utf8(target), "new", error)) << error;
        EXPECT_EQ(text_of(target), "new");
        std::string read;
        EXPECT_EQ(vx1::read_whole_file(target, read, 100), vx1::file_problem::none);
        EXPECT_EQ(read, "new");
        fs::remove(target);
        EXPECT_TRUE(entries_of(dir.path()).empty()) << "a temporary file stayed behind";
    }
}

TEST(FileReplacement, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    huedial_test::temp_folder dir("huedial-replace");
    fs::create_directory(dir.path() / "folder.png");
    std::ofstream(dir.path() / "folder.png" / "inside.txt") << "kept";
    const struct {
        const char* what;
        fs::path target;
        const char* message;
    } cases[] = {
        {"a folder in the way", dir.path() / "folder.png", "cannot write "},
        {"a missing folder", dir.path() / "missing" / "out.png", "cannot write "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(write_whole(vx1::path_to_utf8(c.target), "new", error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(entries_of(dir.path()), std::vector<fs::path>{"folder.png"});
        EXPECT_EQ(text_of(dir.path() / "folder.png" / "inside.txt"), "kept");
    }
}

TEST(FileReplacement, AReadOnlyFileIsRefusedBeforeAnythingIsWritten)
{
    huedial_test::temp_folder dir("huedial-replace");
    const fs::path target = dir.path() / "protected.png";
    std::ofstream(target) << "old";
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string error;
    EXPECT_FALSE(write_whole(vx1::path_to_utf8(target), "new", error));
    // Refused up front ("cannot write"), not by the final move ("cannot replace").
    EXPECT_EQ(error.rfind("cannot write " + vx1::path_to_utf8(target) + ": ", 0), 0u) << error;
    EXPECT_EQ(text_of(target), "old");
    EXPECT_EQ(entries_of(dir.path()), std::vector<fs::path>{"protected.png"});
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A name the file system takes (255 UTF-16 units) is written, its temporary
// name cut to fit; a longer one can never be made by the final rename, and
// the check before the work and the writer both refuse it with the system's
// reason, before any byte.
TEST(FileReplacement, NamesLongerThanTheFileSystemTakesAreRefusedUpFront)
{
    huedial_test::temp_folder dir("huedial-replace");
    const std::string too_long = vx1::files::system_reason(ERROR_FILENAME_EXCED_RANGE);
    const struct {
        std::size_t units;
        bool fits;
    } cases[] = {{250, true}, {255, true}, {256, false}, {258, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        const fs::path target = dir.path() / (std::wstring(c.units - 4, L'y') + L".png");
        const std::string refusal = vx1::file_replacement::refusal(target);
        std::string error;
        const bool written = write_whole(vx1::path_to_utf8(target), "new", error);
        if (c.fits) {
            EXPECT_EQ(refusal, "");
            ASSERT_TRUE(written) << error;
            EXPECT_EQ(text_of(target), "new");
            fs::remove(target);
        } else {
            EXPECT_EQ(refusal, "cannot write " + vx1::path_to_utf8(target) + ": " + too_long);
            EXPECT_FALSE(written);
            EXPECT_EQ(error, refusal) << "the writer and the check agree";
        }
        EXPECT_TRUE(entries_of(dir.path()).empty()) << "a temporary file stayed behind";
    }
}

TEST(InputFile, OnlyRegularFilesAreRead)
{
    huedial_test::temp_folder dir("huedial-read");
    fs::create_directory(dir.path() / "folder");
    std::string text;
    std::string reason;
    EXPECT_EQ(vx1::read_whole_file(dir.path() / "folder", text, 100, &reason), vx1::file_problem::not_regular);
    EXPECT_EQ(reason, "is a folder");
    EXPECT_EQ(vx1::read_whole_file(dir.path() / "missing", text, 100), vx1::file_problem::missing);
    EXPECT_EQ(vx1::read_whole_file(L"NUL", text, 100, &reason), vx1::file_problem::not_regular);
}

} // namespace
