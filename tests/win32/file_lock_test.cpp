// What a killed writer left in the theme folder is removed at the next
// start, while a live writer's temporary file, held by its lock until it is
// renamed into place, is left alone: real processes under Wine, in a folder
// whose name is outside the ANSI code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "child_process.h"
#include "framework/files/file_lock.h"
#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "store/theme_folder_files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool wait_for(const fs::path& path)
{
    for (int i = 0; i < 1500 && text_of(path).empty(); ++i)
        Sleep(20);
    return !text_of(path).empty();
}

// Within one process as between two: the lock belongs to the writer's own
// handle, so a clean-up on another thread cannot take a write in progress,
// also after the bytes were flushed and closed for the read-back check.
TEST(FileLock, WriteInProgressIsNotTakenForALeftOver)
{
    huedial_test::temp_folder dir("huedial-lock");
    const fs::path target = dir.path() / vx1::path_from_utf8("theme_0000002a.hdx");
    vx1::file_replacement file(target, vx1::special_target::refuse, vx1::temporary_lock::held);
    ASSERT_TRUE(file.file()) << file.error();
    ASSERT_TRUE(file.write("new", 3));
    const fs::path temporary = file.writing_path();
    EXPECT_FALSE(vx1::files::remove_if_abandoned(temporary));
    ASSERT_TRUE(file.finish());
    EXPECT_FALSE(vx1::files::remove_if_abandoned(temporary));
    EXPECT_TRUE(fs::exists(temporary));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(text_of(target), "new");
    EXPECT_FALSE(fs::exists(temporary));

    std::ofstream(dir.path() / ".theme_0000002b.hdx.abandone") << "left";
    EXPECT_TRUE(vx1::files::remove_if_abandoned(dir.path() / ".theme_0000002b.hdx.abandone"));
    EXPECT_FALSE(fs::exists(dir.path() / ".theme_0000002b.hdx.abandone"));
}

TEST(FileLock, StartRemovesWhatAKilledWriterLeftAndSparesALiveOne)
{
    huedial_test::temp_folder dir("huedial-lock");
    const fs::path folder = dir.path() / vx1::path_from_utf8("J\xc3\xbcrgen \xc5\x91\xe4\xb8\xad");
    fs::create_directories(folder);
    const fs::path target = folder / "theme_0000002a.hdx";
    const fs::path release = dir.path() / "release";
    auto start_writer = [&](const std::string& report) {
        return std::make_unique<win32_test::child_process>(
            WIN32_TEMPORARY_WRITER, std::vector<std::string>{vx1::path_to_utf8(target),
                                                             vx1::path_to_utf8(dir.path() / report),
                                                             vx1::path_to_utf8(release)});
    };

    auto killed = start_writer("killed.txt");
    ASSERT_TRUE(killed->started());
    ASSERT_TRUE(wait_for(dir.path() / "killed.txt"));
    const fs::path left = vx1::path_from_utf8(text_of(dir.path() / "killed.txt"));
    killed->wait(0);                    // ends it at once, as a crash would
    EXPECT_EQ(killed->wait(10000), 1); // and it has ended
    ASSERT_TRUE(fs::exists(left));

    auto live = start_writer("live.txt");
    ASSERT_TRUE(live->started());
    ASSERT_TRUE(wait_for(dir.path() / "live.txt"));
    const fs::path in_progress = vx1::path_from_utf8(text_of(dir.path() / "live.txt"));

    EXPECT_EQ(vx1::remove_abandoned_theme_temporaries(folder), 1u);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(in_progress));

    std::ofstream(release) << "go";
    EXPECT_EQ(live->wait(60000), 0);
    EXPECT_EQ(text_of(target), "the whole theme");
    EXPECT_FALSE(fs::exists(in_progress));
}

} // namespace
