// The theme store: built-in theme, app-data theme folder, LUT loading.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "store/huedial_vault.h"
#include "store/lut_files.h"
#include "store/theme_folder_files.h"
#include "store_test_support.h"
#include "tests/support/wheel_png.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {
namespace {

using test::scoped_env;
using test::temp_folder;
using test::write_file;

// A minimal valid theme: identity and black anchor LUTs at 0 and 120 degrees, plus the test wheel
// PNG as background. Tests vary only uid, version and name.
std::shared_ptr<tintset_v1> small_theme(std::uint32_t uid, std::uint32_t version, const std::string& name)
{
    auto theme = std::make_shared<tintset_v1>(name, version, uid);
    theme->add_anchor_lut(std::make_shared<lut_argb<32>>(lut_init::identity), 0.0f);
    theme->add_anchor_lut(std::make_shared<lut_argb<32>>(lut_init::black), 120.0f);
    theme->set_background_data(std::vector<char>(huedial_test::wheel_png.begin(), huedial_test::wheel_png.end()));
    return theme;
}

TEST(HuedialVault, FirstCollectionHasTheBuiltInThemeAsDefault)
{
    huedial_vault vault;
    const auto collection = vault.get_theme_collection();
    ASSERT_TRUE(collection);
    const auto builtin = collection->get_default_theme();
    ASSERT_TRUE(builtin) << "built-in theme resource missing or unreadable";
    EXPECT_EQ(builtin->get_uuid(), 1u);
    EXPECT_TRUE(builtin->is_self_consistent());
    EXPECT_EQ(collection->get_theme_by_uid(1), builtin);
    // A second call must return the same collection pointer, not build a new one.
    EXPECT_EQ(vault.get_theme_collection(), collection);
}

TEST(HuedialVault, ThreadsAskingForTheFirstCollectionAtOnceAllGetItComplete)
{
    constexpr int threads = 8;
    huedial_vault vault;
    // The latch holds all eight threads until each has arrived, so they ask for the first
    // collection as close to together as possible.
    std::latch start(threads);
    std::vector<std::shared_ptr<tintset_collection_v1>> seen(threads);
    std::vector<std::uint32_t> default_uid(threads, 0);
    std::vector<std::thread> askers;
    for (int t = 0; t < threads; ++t)
        askers.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = vault.get_theme_collection();
            if (const auto theme = seen[t]->get_default_theme())
                default_uid[t] = theme->get_uuid();
        });
    for (auto& a : askers)
        a.join();
    for (int t = 0; t < threads; ++t) {
        // Every thread must get the same collection, and it must already carry the built-in
        // default theme (uid 1).
        EXPECT_EQ(seen[t], seen[0]) << t;
        EXPECT_EQ(default_uid[t], 1u) << t;
    }
}

TEST(HuedialVault, ResourceImport)
{
    const auto builtin = huedial_vault::import_theme_from_resources("theme_00000001.hdx");
    ASSERT_TRUE(builtin);
    EXPECT_EQ(builtin->get_uuid(), 1u);
    // A name with no matching resource gives a null theme, not an exception.
    EXPECT_FALSE(huedial_vault::import_theme_from_resources("theme_0000abcd.hdx"));
}

TEST(HuedialVault, MoveTakesTheCollection)
{
    huedial_vault first;
    const auto collection = first.get_theme_collection();
    // A vault moved into another hands over the collection it already built.
    huedial_vault second(std::move(first));
    EXPECT_EQ(second.get_theme_collection(), collection);
    huedial_vault third;
    third.get_theme_collection();
    // Move assignment replaces the collection third had built itself.
    third = std::move(second);
    EXPECT_EQ(third.get_theme_collection(), collection);
}

TEST(HuedialVault, TimestampIsCtimeTextWithoutLineBreak)
{
    const std::string stamp = huedial_vault::get_current_timestamp();
    // ctime text without its trailing newline is 24 characters, with a space at index 3 and the
    // hour/minute colon at index 13.
    EXPECT_EQ(stamp.size(), 24u) << stamp;
    EXPECT_EQ(stamp.find('\n'), std::string::npos);
    EXPECT_EQ(stamp[3], ' ');
    EXPECT_EQ(stamp[13], ':');
}

// A temporary APPDATA with the vendor folder inside.
class AppDataThemes : public testing::Test {
protected:
    // Members start in declaration order: root exists before APPDATA points to it, and the vault
    // is built only after APPDATA is set. They are destroyed in reverse.
    AppDataThemes() : appdata("APPDATA", root.str()) {}

    // Derived from APPDATA on each call, so it always follows the temporary root.
    std::filesystem::path theme_folder() const { return huedial_vault::get_huedial_appdata_folder_path(); }
    void put_theme(const std::string& file_name, const tintset_v1& theme)
    {
        std::filesystem::create_directories(theme_folder());
        ASSERT_TRUE(tintset_file_serializer_v1::write_theme_to_file(theme, (theme_folder() / file_name).string()));
    }

    // Sets the file's modification time to `seconds` after a fixed moment
    // an hour back, so that files are ordered as the test says.
    void set_age(const std::string& file_name, int seconds)
    {
        // The base is static, so every call in the process measures from the same moment. Only the
        // seconds then decide the order, e.g. age 10 is older than age 20.
        static const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(theme_folder() / file_name, start + std::chrono::seconds(seconds));
    }

    temp_folder root;
    scoped_env appdata;
    huedial_vault vault;
};

TEST_F(AppDataThemes, ThemeFolderLiesInTheVendorFolder)
{
    const std::filesystem::path folder = theme_folder();
    EXPECT_EQ(folder.filename(), "Huedial");
    EXPECT_EQ(folder.parent_path().filename(), "Vexmora");
    EXPECT_EQ(folder.parent_path().parent_path(), root.path());
}

TEST_F(AppDataThemes, StoreWritesTheUidFileAndMakesTheFolder)
{
    std::filesystem::remove_all(theme_folder());
    huedial_vault::store_theme_in_appdata(small_theme(171, 4, "Teal"));
    // The file name carries the uid as eight lower-case hex digits: 171 is 0xab.
    const auto file = theme_folder() / "theme_000000ab.hdx";
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    tintset_v1 back;
    ASSERT_TRUE(tintset_file_serializer_v1::read_theme_from_file(back, file.string()));
    EXPECT_EQ(back.get_uuid(), 171u);
    EXPECT_EQ(back.get_version(), 4u);
    EXPECT_EQ(back.get_name(), "Teal");

    // Storing a null theme writes nothing, so the folder still holds one entry.
    huedial_vault::store_theme_in_appdata(nullptr);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(theme_folder()), {}), 1);
}

TEST_F(AppDataThemes, MissingFolderChangesNothing)
{
    std::filesystem::remove_all(theme_folder());
    EXPECT_NO_THROW(vault.fill_theme_collection_from_appdata());
    // The only theme is the built-in default.
    EXPECT_EQ(vault.get_theme_collection()->get_theme_names_with_uid().size(), 1u);  // the default theme
}

TEST_F(AppDataThemes, ScanReadsOnlyReadableLowerCaseHdxFiles)
{
    // Accepted names end in lower-case .hdx and do not start with a dot; the name need not carry
    // the uid (anything.hdx holds uid 3).
    put_theme("theme_00000002.hdx", *small_theme(2, 1, "Two"));
    put_theme("anything.hdx", *small_theme(3, 1, "Three"));
    put_theme("theme_00000004.HDX", *small_theme(4, 1, "Four"));
    put_theme("theme_00000005.hdx.bak", *small_theme(5, 1, "Five"));
    // A download's temporary file, named by the file layer.
    put_theme(".theme_00000006.hdx.huedial-AbCd1234", *small_theme(6, 1, "Six"));
    write_file(theme_folder() / "notes.txt", "hello");
    write_file(theme_folder() / "broken.hdx", "1vkq but not a theme");
    std::filesystem::create_directory(theme_folder() / "folder.hdx");
    // A FIFO named like a theme must be passed over, not opened and read.
    ASSERT_EQ(mkfifo((theme_folder() / "pipe.hdx").c_str(), 0600), 0);

    vault.fill_theme_collection_from_appdata();
    const auto collection = vault.get_theme_collection();
    EXPECT_TRUE(collection->get_theme_by_uid(2));
    EXPECT_TRUE(collection->get_theme_by_uid(3));
    EXPECT_FALSE(collection->get_theme_by_uid(4));
    EXPECT_FALSE(collection->get_theme_by_uid(5));
    EXPECT_FALSE(collection->get_theme_by_uid(6));
    // Three: the default plus uids 2 and 3.
    EXPECT_EQ(collection->get_theme_names_with_uid().size(), 3u);
    // An unreadable file stays on disk.
    EXPECT_TRUE(std::filesystem::exists(theme_folder() / "broken.hdx"));
}

TEST_F(AppDataThemes, FileOfAKnownUidReplacesTheTheme)
{
    put_theme("theme_00000002.hdx", *small_theme(2, 1, "Old"));
    vault.fill_theme_collection_from_appdata();
    EXPECT_EQ(vault.get_theme_collection()->get_theme_by_uid(2)->get_name(), "Old");

    // The same file name rewritten with version 5; the next fill must replace the loaded theme.
    put_theme("theme_00000002.hdx", *small_theme(2, 5, "New"));
    vault.fill_theme_collection_from_appdata();
    const auto theme = vault.get_theme_collection()->get_theme_by_uid(2);
    EXPECT_EQ(theme->get_name(), "New");
    EXPECT_EQ(vault.get_theme_collection()->get_theme_uids_with_versions().at(2), 5);

    // A stored copy of the built-in uid replaces the built-in theme in lookups.
    put_theme("theme_00000001.hdx", *small_theme(1, 9, "Own one"));
    vault.fill_theme_collection_from_appdata();
    EXPECT_EQ(vault.get_theme_collection()->get_theme_by_uid(1)->get_name(), "Own one");
}

TEST_F(AppDataThemes, FileSystemErrorsNameTheirOperation)
{
    std::filesystem::create_directories(theme_folder().parent_path());
    // A regular file stands where the theme folder should be, so listing it fails.
    write_file(theme_folder(), "a file where the folder should be");
    try {
        vault.fill_theme_collection_from_appdata();
        ADD_FAILURE() << "no error";
    } catch (const std::filesystem::filesystem_error& e) {
        EXPECT_NE(std::string(e.what()).find("directory_iterator::directory_iterator"), std::string::npos)
            << e.what();
        // The error names the operation and carries the theme folder as its path.
        EXPECT_EQ(e.path1(), theme_folder());
    }
    try {
        huedial_vault::store_theme_in_appdata(small_theme(7, 1, "Seven"));
        ADD_FAILURE() << "no error";
    } catch (const std::filesystem::filesystem_error& e) {
        // Storing must also fail, in create_directories, over the same file.
        EXPECT_NE(std::string(e.what()).find("create_directories"), std::string::npos) << e.what();
    }
}

// A folder that cannot even be asked about (here a symbolic link to itself).
TEST_F(AppDataThemes, UnaskableFolderRaisesExists)
{
    std::filesystem::create_directories(theme_folder().parent_path());
    // A symlink to itself makes even the existence check fail (too many levels of links), so the
    // error comes from exists.
    std::filesystem::create_directory_symlink(theme_folder(), theme_folder());
    try {
        vault.fill_theme_collection_from_appdata();
        ADD_FAILURE() << "no error";
    } catch (const std::filesystem::filesystem_error& e) {
        EXPECT_NE(std::string(e.what()).find("exists"), std::string::npos) << e.what();
        EXPECT_EQ(e.path1(), theme_folder());
    }
}

// Loaded from files by one scan, the default theme left out.
std::size_t themes_from_files(huedial_vault& vault)
{
    // Subtracts the built-in default, which is always in the collection. This holds only while no
    // file carries uid 1.
    return vault.get_theme_collection()->get_theme_names_with_uid().size() - 1;
}

// The line a scan writes when it leaves files out, naming them in the order
// it passed them over.
std::string left_out_line(const std::filesystem::path& folder, const std::vector<std::string>& names)
{
    // The exact report text, including its fixed numbers; tests compare against it whole or search
    // for it.
    std::string line = "Theme folder " + folder.string() +
                       ": at most 64 themes and 256 MiB are loaded, the user's own before downloaded ones, each the "
                       "most recently changed first; " +
                       std::to_string(names.size()) + " theme file(s) were left out:";
    for (std::size_t i = 0; i < names.size(); ++i)
        line += (i ? ", " : " ") + names[i];
    return line + ".\n";
}

// Downloads fill the cap: the user's import, older than all of them, stays
// at every start and in a process that fills again after more downloads.
TEST_F(AppDataThemes, CapLeavesOutDownloadsBeforeTheUsersThemesAndNamesThem)
{
    // A download: a theme file named with the decimal uid, given the age, and marked as
    // downloaded.
    const auto download = [&](std::uint32_t uid, int age) {
        const std::string name = "theme_" + std::to_string(uid) + ".hdx";
        put_theme(name, *small_theme(uid, 1, "Fetched"));
        set_age(name, age);
        std::string reason;
        ASSERT_TRUE(leave_downloaded_mark(theme_folder() / name, reason)) << reason;
    };
    // The user's own theme is the oldest file (age 0).
    put_theme("theme_ffffff00.hdx", *small_theme(0xffffff00u, 1, "Mine"));
    set_age("theme_ffffff00.hdx", 0);
    // Downloads get ages 100 upward, so a higher uid means a newer file.
    for (std::uint32_t uid = 100; uid < 100 + huedial_vault::max_themes_loaded; ++uid)
        download(uid, static_cast<int>(uid));

    // Two fresh vaults, like two starts of the host, must make the same choice. Assuming the cap
    // of 64 the report states: the user's theme takes one place, the 63 newest downloads
    // (101..163) take the rest, and only theme_100 is left out.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        huedial_vault fresh;
        testing::internal::CaptureStderr();
        fresh.fill_theme_collection_from_appdata();
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(themes_from_files(fresh), huedial_vault::max_themes_loaded);
        EXPECT_TRUE(fresh.get_theme_collection()->get_theme_by_uid(0xffffff00u));
        EXPECT_FALSE(fresh.get_theme_collection()->get_theme_by_uid(100));
        EXPECT_EQ(report, left_out_line(theme_folder(), {"theme_100.hdx"}));
    }

    // A long-running host: its second fill after 33 more downloads holds the
    // count, the oldest downloads giving way.
    vault.fill_theme_collection_from_appdata();
    std::vector<std::string> expected_left_out;
    // 33 newer downloads, ages 1200..1232.
    for (std::uint32_t uid = 200; uid < 233; ++uid)
        download(uid, static_cast<int>(uid) + 1000);
    // Of the 97 downloads now on disk, the 63 newest are 200..232 and 134..163. 100..133 are left
    // out, 34 names in newest-first order.
    for (std::uint32_t uid = 133; uid >= 100; --uid)
        expected_left_out.push_back("theme_" + std::to_string(uid) + ".hdx");
    testing::internal::CaptureStderr();
    vault.fill_theme_collection_from_appdata();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(themes_from_files(vault), huedial_vault::max_themes_loaded);
    EXPECT_TRUE(vault.get_theme_collection()->get_theme_by_uid(0xffffff00u));
    EXPECT_TRUE(vault.get_theme_collection()->get_theme_by_uid(232));
    EXPECT_FALSE(vault.get_theme_collection()->get_theme_by_uid(133));
    EXPECT_EQ(report, left_out_line(theme_folder(), expected_left_out));
}

TEST_F(AppDataThemes, ScanReadsAtMostItsBytesAndSaysSo)
{
    // Four files at the container limit (sparse, not containers) take the
    // whole budget: the oldest of the five is left out.
    static_assert(4 * tintset_file_serializer_v1::file_size_limit == huedial_vault::max_theme_bytes_loaded);
    // At age 0 the small theme is the oldest, and the four large files (age 5) use up the budget.
    // At age 10 it is read first, and of the large files, which share one time, big3 is the one
    // expected to be left out.
    for (const int theme_age : {0, 10}) {
        SCOPED_TRACE(theme_age);
        std::filesystem::remove_all(theme_folder());
        put_theme("theme_00000002.hdx", *small_theme(2, 1, "Two"));
        set_age("theme_00000002.hdx", theme_age);
        for (int i = 0; i < 4; ++i) {
            const std::string big = "big" + std::to_string(i) + ".hdx";
            write_file(theme_folder() / big, "not a container");
            // resize_file pads with zero bytes, so the files have the full size without real
            // content.
            std::filesystem::resize_file(theme_folder() / big, tintset_file_serializer_v1::file_size_limit);
            set_age(big, 5);
        }
        huedial_vault fresh;
        testing::internal::CaptureStderr();
        fresh.fill_theme_collection_from_appdata();
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(left_out_line(theme_folder(), {theme_age == 10 ? "big3.hdx" : "theme_00000002.hdx"})),
                  std::string::npos)
            << report;
        EXPECT_EQ(fresh.get_theme_collection()->get_theme_by_uid(2) != nullptr, theme_age == 10);
    }
}

// A file the scan passes over is named with the reason; the readable
// theme beside it is still loaded.
TEST_F(AppDataThemes, SkippedThemeFilesAreReported)
{
    put_theme("theme_00000002.hdx", *small_theme(2, 1, "Two"));
    const struct {
        const char* name;
        std::uint64_t size;
        const char* reason;
    } skipped[] = {{"theme_00000003.hdx", tintset_file_serializer_v1::file_size_limit + 1, "it is larger than 64 MiB."},
                   {"theme_00000004.hdx", 100, "it is no theme container."}};
    for (const auto& file : skipped) {
        write_file(theme_folder() / file.name, "not a container");
        // One file just over the size limit and one small file that is not a container, each with
        // its own reason.
        std::filesystem::resize_file(theme_folder() / file.name, file.size);
    }
    testing::internal::CaptureStderr();
    vault.fill_theme_collection_from_appdata();
    const std::string report = testing::internal::GetCapturedStderr();
    for (const auto& file : skipped)
        EXPECT_NE(report.find("Theme file " + (theme_folder() / file.name).string() + " is skipped: " + file.reason +
                              "\n"),
                  std::string::npos)
            << report;
    EXPECT_TRUE(vault.get_theme_collection()->get_theme_by_uid(2));
}

// A theme file that imports and downloads would refuse is skipped with the
// reason, newer or not; the good file of its uid is the theme loaded.
TEST_F(AppDataThemes, ThemesUnfitToKeepAreSkippedAndAGoodFileOfTheirUidWins)
{
    // Builds a theme with identity LUTs at the given angles and nothing else, to hit the anchor
    // rules.
    const auto with_anchors = [](std::vector<float> angles) {
        auto theme = std::make_shared<tintset_v1>("Unfit", 2, 9);
        for (const float angle : angles)
            theme->add_anchor_lut(std::make_shared<lut_argb<32>>(lut_init::identity), angle);
        return theme;
    };
    const auto with_wheel = [&](const std::string& png) {
        auto theme = with_anchors({0.0f, 120.0f});
        theme->set_background_data(std::vector<char>(png.begin(), png.end()));
        return theme;
    };
    const struct {
        const char* what;
        std::shared_ptr<tintset_v1> theme;
        const char* reason;
    } cases[] = {
        {"no anchors", with_anchors({}), "it is not self-consistent"},
        {"one angle twice", with_anchors({40.0f, 40.0f}), "it is not self-consistent"},
        {"eleven anchors", with_anchors({0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300}),
         "it has 11 anchor LUTs, more than the 10 a theme can keep."},
        {"a wheel image claiming 2 GB", with_wheel(huedial_test::wheel_png_claiming_2_gib),
         "its wheel image is cut short or damaged (a chunk runs past its end)."},
        {"a wheel image that is no PNG", with_wheel("GIF89a"), "its wheel image is not a PNG file."},
        {"a wheel image not square", with_wheel(huedial_test::wheel_png.substr(0, 20) + std::string("\0\0\0\3", 4) +
                                                huedial_test::wheel_png.substr(24)),
         "its wheel image is 4x3 pixels; a wheel image is square, 1 to 4096 pixels a side."},
    };
    for (const auto& unfit : cases) {
        SCOPED_TRACE(unfit.what);
        std::filesystem::remove_all(theme_folder());
        put_theme("theme_00000009.hdx", *small_theme(9, 1, "Good"));
        put_theme("copy.hdx", *unfit.theme);
        // The unfit copy is always newer (20 against 10), so it would win if it were loaded.
        set_age("theme_00000009.hdx", 10);
        set_age("copy.hdx", 20);
        // The good file is deleted on the second pass: the unfit copy must still be skipped,
        // leaving uid 9 unloaded.
        for (const bool with_good_file : {true, false}) {
            if (!with_good_file)
                std::filesystem::remove(theme_folder() / "theme_00000009.hdx");
            huedial_vault fresh;
            testing::internal::CaptureStderr();
            fresh.fill_theme_collection_from_appdata();
            const std::string report = testing::internal::GetCapturedStderr();
            EXPECT_NE(report.find("Theme file " + (theme_folder() / "copy.hdx").string() + " is skipped: " +
                                  unfit.reason),
                      std::string::npos)
                << report;
            const auto loaded = fresh.get_theme_collection()->get_theme_by_uid(9);
            EXPECT_EQ(loaded ? loaded->get_name() : "none", with_good_file ? "Good" : "none");
        }
    }
}

// The import's own file is the user's, also where a download stood.
TEST_F(AppDataThemes, StoringAThemeTakesTheMarkOfADownloadAway)
{
    put_theme("theme_000000ab.hdx", *small_theme(171, 1, "Fetched"));
    std::string reason;
    ASSERT_TRUE(leave_downloaded_mark(theme_folder() / "theme_000000ab.hdx", reason)) << reason;
    // Directly after the mark, the only file in load order counts as downloaded.
    ASSERT_TRUE(theme_files_in_load_order(theme_folder()).at(0).downloaded);
    ASSERT_TRUE(huedial_vault::store_theme_in_appdata(small_theme(171, 2, "Mine")));
    EXPECT_FALSE(theme_files_in_load_order(theme_folder()).at(0).downloaded);
    // Storing removed both the mark and the mark's file.
    EXPECT_FALSE(std::filesystem::exists(downloaded_mark_path(theme_folder() / "theme_000000ab.hdx")));
}

// Another host attaching sweeps the folder while this one installs
// downloads and imports: every write in progress, each theme file's mark
// included, keeps its temporary file and ends installed.
TEST_F(AppDataThemes, SweepOfAnotherHostSparesEveryWriteInProgress)
{
    std::filesystem::create_directories(theme_folder());
    const std::filesystem::path theme_file = theme_folder() / "theme_000000ab.hdx";
    // Keeps the sweeper running for as long as the main thread writes.
    std::atomic<bool> writing{true};
    // A sweep may still take a file made a moment before its writer locked
    // it; the writer then makes another.
    std::thread sweeper([&] {
        while (writing.load())
            remove_abandoned_theme_temporaries(theme_folder());
    });
    std::vector<std::string> failures;
    // 300 marks and 10 imports (every 30th round). An import removes the mark, but the rounds
    // after the last import (round 270) leave it again.
    for (int round = 0; round < 300; ++round) {
        std::string reason;
        if (!leave_downloaded_mark(theme_file, reason))
            failures.push_back("mark: " + reason);
        if (round % 30 == 0 && !huedial_vault::store_theme_in_appdata(small_theme(171, 1, "Mine")))
            failures.push_back("import");
    }
    writing = false;
    sweeper.join();
    // The streamed message is built only when the check fails.
    EXPECT_TRUE(failures.empty()) << failures.size() << " write(s) failed, the first: " << failures.front();
    // Exactly two entries remain: the theme file and its mark. No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(theme_folder()), {}), 2);
}

// The sweep takes the file layer's temporary files of theme files and their
// marks, and nothing a user named alike: backups, dated copies, a name of
// the layer's older form, a temporary file of another kind of file.
TEST_F(AppDataThemes, SweepRemovesOnlyLeftOversOfThemeWritesAndTheUsersFilesStay)
{
    std::filesystem::create_directories(theme_folder());
    // The form swept is a dot, a theme file name or its mark's name, ".huedial-", then exactly
    // eight letters or digits.
    const std::vector<std::string> left_overs = {
        ".theme_0000002a.hdx.huedial-AbCd1234",
        ".theme_0000002a.hdx.downloaded.huedial-x9Y8z7W6",
    };
    // Each entry breaks one part of that form: a different suffix, seven or nine characters, a
    // hyphen among the eight, upper-case hex in the name, another file kind, or no leading dot.
    const std::vector<std::string> users = {
        ".theme_0000beef.hdx.bak",
        ".theme_0000beef.hdx.my backup copy",
        ".theme_0000beef.hdx.20240101",
        ".theme_0000beef.hdx.AbCd1234",
        ".theme_0000beef.hdx.huedial-AbCd123",
        ".theme_0000beef.hdx.huedial-AbCd12345",
        ".theme_0000beef.hdx.huedial-AbCd-234",
        ".theme_0000BEEF.hdx.huedial-AbCd1234",
        ".notes.txt.huedial-AbCd1234",
        "theme_0000beef.hdx.huedial-AbCd1234",
    };
    for (const std::string& name : left_overs)
        write_file(theme_folder() / name, "left");
    for (const std::string& name : users)
        write_file(theme_folder() / name, "mine");

    ::testing::internal::CaptureStderr();
    vault.fill_theme_collection_from_appdata();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The sweep reports its count, which must be exactly the two left-overs.
    EXPECT_NE(errors.find(": removed 2 temporary file(s) of interrupted downloads or imports.\n"),
              std::string::npos)
        << errors;
    for (const std::string& name : left_overs)
        EXPECT_FALSE(std::filesystem::exists(theme_folder() / name)) << name;
    for (const std::string& name : users)
        EXPECT_TRUE(std::filesystem::exists(theme_folder() / name)) << name;
}

TEST_F(AppDataThemes, NewerFileOfOneUidWinsWithinOneScan)
{
    for (const bool first_is_newer : {false, true}) {
        SCOPED_TRACE(first_is_newer);
        // Same uid 9 in both files; the names and versions stay fixed while the times swap.
        put_theme("first.hdx", *small_theme(9, 1, "first"));
        put_theme("second.hdx", *small_theme(9, 2, "second"));
        set_age("first.hdx", first_is_newer ? 20 : 10);
        set_age("second.hdx", first_is_newer ? 10 : 20);
        huedial_vault fresh;
        fresh.fill_theme_collection_from_appdata();
        // The newer file wins even when it has the lower version, so the version does not decide.
        EXPECT_EQ(fresh.get_theme_collection()->get_theme_by_uid(9)->get_name(),
                  first_is_newer ? "first" : "second");
    }
}

// Of the files of one uid the most recently changed good one is the theme,
// whoever made it; at equal times the user's.
TEST_F(AppDataThemes, OfOneUidTheMostRecentlyChangedGoodFileWinsWhoeverMadeIt)
{
    struct file {
        const char* name;
        std::uint32_t version;
        int age;
        bool downloaded;
        bool cut_short;
    };
    // Each case gives the files of uid 42 and the version expected to load.
    const struct {
        const char* what;
        std::vector<file> files;
        std::uint32_t loaded;
    } cases[] = {
        {"a download after the user's copy",
         {{"old_2a.hdx", 2, 10, false, false}, {"theme_0000002a.hdx", 3, 20, true, false}},
         3},
        {"the user's copy after a download",
         {{"old_2a.hdx", 2, 30, false, false}, {"theme_0000002a.hdx", 3, 20, true, false}},
         2},
        {"the newest file cut short",
         {{"old_2a.hdx", 2, 10, false, false}, {"theme_0000002a.hdx", 3, 20, true, true}},
         2},
        {"the same time", {{"old_2a.hdx", 2, 20, false, false}, {"theme_0000002a.hdx", 3, 20, true, false}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(theme_folder());
        for (const file& each : c.files) {
            const auto theme = small_theme(42, each.version, each.name);
            if (each.cut_short) {
                std::ostringstream bytes;
                ASSERT_TRUE(tintset_file_serializer_v1::write_theme_to_stream(*theme, bytes));
                // Only half of the serialised bytes are written, so the file cannot be read and
                // the older good file wins.
                write_file(theme_folder() / each.name, bytes.str().substr(0, bytes.str().size() / 2));
            } else {
                put_theme(each.name, *theme);
            }
            set_age(each.name, each.age);
            std::string reason;
            if (each.downloaded)
                ASSERT_TRUE(leave_downloaded_mark(theme_folder() / each.name, reason)) << reason;
        }
        huedial_vault fresh;
        testing::internal::CaptureStderr();
        fresh.fill_theme_collection_from_appdata();
        // Reports from skipped files are captured only to keep them out of the test log.
        testing::internal::GetCapturedStderr();
        const auto theme = fresh.get_theme_collection()->get_theme_by_uid(42);
        ASSERT_TRUE(theme);
        // At equal times the user's file (version 2) beats the download (version 3).
        EXPECT_EQ(theme->get_version(), c.loaded);
    }
}

// ---------------------------------------------------------------- load_lut_file

class LoadLutFile : public testing::Test {
protected:
    void SetUp() override
    {
        // A two-point identity table with green inverted, so a mixed-up channel order or a bad
        // resample shows.
        lut_data table(2);
        table.set_identity();
        for (tColorARGB& c : table.points)
            c.g = 1.0f - c.g;  // green inverted, so the format and resampling show
        // Written at 17 points for .cube. The "cube" file has no extension at all, and a.lut holds
        // .cube text under another extension.
        ASSERT_TRUE(write_cube_lut(table, (folder / "a.CUBE").string(), 17, "", ""));
        ASSERT_TRUE(write_cube_lut(table, (folder / "cube").string(), 17, "", ""));
        ASSERT_TRUE(write_3dl_lut(table, (folder / "my.lut.3dl").string(), "", ""));
        ASSERT_TRUE(write_cube_lut(table, (folder / "a.lut").string(), 17, "", ""));
    }
    temp_folder folder;
};

TEST_F(LoadLutFile, ExtensionChoosesTheReaderInAnyCase)
{
    for (const char* name : {"a.CUBE", "cube", "my.lut.3dl"}) {
        SCOPED_TRACE(name);
        // Loaded into a 32-point table. A file named just "cube" also loads, so the name only has
        // to end in the letters.
        const auto table = huedial_vault::load_lut_file(folder.str(), name);
        ASSERT_TRUE(table);
        for (unsigned i : {0u, 13u, 31u}) {
            // At grid point (i, i, 31-i) the expected values are r = i/31, g = 1 - i/31, b =
            // (31-i)/31. The 0.002 tolerance allows for resampling and 3DL's integer steps; alpha
            // must be exactly 1.
            const tColorARGB& c = table->cells[lut_argb<32>::index_of(i, i, 31 - i)];
            EXPECT_NEAR(c.r, i / 31.0f, 0.002f);
            EXPECT_NEAR(c.g, 1.0f - i / 31.0f, 0.002f);
            EXPECT_NEAR(c.b, (31 - i) / 31.0f, 0.002f);
            EXPECT_EQ(c.a, 1.0f);
        }
    }
}

TEST_F(LoadLutFile, OtherExtensionsAndMissingFilesGiveNothing)
{
    // .cube content under the .lut extension is not read.
    EXPECT_FALSE(huedial_vault::load_lut_file(folder.str(), "a.lut"));
    EXPECT_FALSE(huedial_vault::load_lut_file(folder.str(), "missing.cube"));
    EXPECT_FALSE(huedial_vault::load_lut_file(folder.str(), "missing.3dl"));
    // A missing folder also gives no table, without an exception.
    EXPECT_FALSE(huedial_vault::load_lut_file((folder / "nowhere").string(), "a.CUBE"));
}

TEST_F(LoadLutFile, ReaderExceptionsPassThrough)
{
    write_file(folder / "short.cube", "LUT_3D_SIZE 2\n0 0 0\n");
    // A size-2 cube needs 8 points but has one. The reader's logic_error reaches the caller, and
    // so does the 3DL reader's invalid_argument for a non-number.
    EXPECT_THROW(huedial_vault::load_lut_file(folder.str(), "short.cube"), std::logic_error);
    write_file(folder / "bad.3dl", "0 1023\n0 x 0\n");
    EXPECT_THROW(huedial_vault::load_lut_file(folder.str(), "bad.3dl"), std::invalid_argument);
}

} // namespace
} // namespace vx1
