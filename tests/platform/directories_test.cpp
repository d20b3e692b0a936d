/*
 * Checks the utilities' folder functions against real folders in a temporary directory. It covers
 * listing a folder into separate folder and file name lists, making a single folder level, the
 * 260-character limit on made paths, where the per-user application data folder goes, and the path
 * separator. Listings are compared after sorting, since the order in which entries come back is
 * not part of any check.
 */
#include "framework/utils.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_test::scoped_env;
using platform_test::temp_folder;

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Two files and one folder (and a link to the folder, which counts as a folder).
class ListedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.str().empty());
        std::ofstream(tmp.str() + "/one.cube") << "x";
        std::ofstream(tmp.str() + "/zwei Ä.3dl") << "y";
        fs::create_directory(tmp.str() + "/themes");
    }
    temp_folder tmp;
    vx1::iutils& utils = *vx1::get_utils();
};

TEST_F(ListedFolder, NamesGoToFoldersAndFilesWithDotEntries)
{
    // Pre-filled entries show that a successful listing replaces the vectors' contents instead of
    // appending to them.
    std::vector<std::string> folders{"stale"}, files{"stale"};
    ASSERT_TRUE(utils.list_directory(tmp.str(), &folders, &files, false));
    // "." and ".." are reported as folders like any other entry.
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{".", "..", "themes"}));
    EXPECT_EQ(sorted(files), (std::vector<std::string>{"one.cube", "zwei Ä.3dl"}));
}

TEST_F(ListedFolder, FullPathsStartWithTheFolderAndSeparator)
{
    std::vector<std::string> folders, files;
    ASSERT_TRUE(utils.list_directory(tmp.str(), &folders, &files, true));
    const std::string prefix = tmp.str() + utils.get_path_separator();
    EXPECT_EQ(sorted(files), (std::vector<std::string>{prefix + "one.cube", prefix + "zwei Ä.3dl"}));
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{prefix + ".", prefix + "..", prefix + "themes"}));
}

TEST_F(ListedFolder, OnlyTheGivenVectorIsFilled)
{
    std::vector<std::string> files;
    // A null vector skips that kind of entry while the other is still filled.
    ASSERT_TRUE(utils.list_directory(tmp.str(), nullptr, &files, false));
    EXPECT_EQ(sorted(files), (std::vector<std::string>{"one.cube", "zwei Ä.3dl"}));

    std::vector<std::string> folders;
    ASSERT_TRUE(utils.list_directory(tmp.str(), &folders, nullptr, false));
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{".", "..", "themes"}));
}

TEST_F(ListedFolder, LinkToAFolderIsAFolder)
{
    fs::create_directory_symlink(tmp.str() + "/themes", tmp.str() + "/linked");
    std::vector<std::string> folders, files;
    ASSERT_TRUE(utils.list_directory(tmp.str(), &folders, &files, false));
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{".", "..", "linked", "themes"}));
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(ListedFolder, RefusedListingsLeaveNothingBehind)
{
    std::vector<std::string> folders{"stale"}, files{"stale"};
    // Passing neither vector is refused.
    EXPECT_FALSE(utils.list_directory(tmp.str(), nullptr, nullptr, false));
    EXPECT_FALSE(utils.list_directory("", &folders, &files, false));
    EXPECT_EQ(folders, std::vector<std::string>{"stale"}) << "an empty folder name touches nothing";

    // A missing folder, unlike an empty name, fails after clearing both vectors; a path naming a
    // file fails too.
    EXPECT_FALSE(utils.list_directory(tmp.str() + "/missing", &folders, &files, false));
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(utils.list_directory(tmp.str() + "/one.cube", &folders, &files, false));
}

TEST(MakeDirectory, MakesOneLevelOnly)
{
    temp_folder tmp;
    vx1::iutils& utils = *vx1::get_utils();
    const std::string made = tmp.str() + "/Vorlagen ä";
    EXPECT_TRUE(utils.make_directory(made));
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_FALSE(utils.make_directory(made)) << "it exists already";
    // A missing parent is not created: the call fails and leaves no trace.
    EXPECT_FALSE(utils.make_directory(tmp.str() + "/no/parent"));
    EXPECT_FALSE(fs::exists(tmp.str() + "/no"));
    EXPECT_FALSE(utils.make_directory(""));
}

// The limit counts UTF-16 units with the terminator: 260 characters fit, 261 do not,
// however many bytes their UTF-8 form takes.
TEST(MakeDirectory, PathsOfMoreThan260CharactersAreRefused)
{
    temp_folder tmp;
    vx1::iutils& utils = *vx1::get_utils();
    const std::string base = tmp.str() + "/";
    // Keeps room - 101 positive, so the parent name below is at least 60 characters long.
    ASSERT_LT(base.size(), 100u);

    // With a 20-character base, room is 240 and parent adds 139 'a's for 159 characters; the slash
    // plus 100 ä make 260 characters in 360 bytes, which must fit. too_long adds 241 'b's to the
    // base, exactly 261 characters.
    const std::size_t room = 260 - base.size();
    const std::string parent = base + std::string(room - 101, 'a');
    ASSERT_TRUE(fs::create_directory(parent));
    std::string fits = parent + "/";
    for (int i = 0; i < 100; ++i)
        fits += "\xc3\xa4"; // ä: two bytes, one UTF-16 unit
    EXPECT_TRUE(utils.make_directory(fits));

    const std::string too_long = base + std::string(261 - base.size(), 'b');
    EXPECT_FALSE(utils.make_directory(too_long));
    EXPECT_FALSE(fs::exists(too_long));
}

TEST(AppDataFolder, VendorFolderInsideAppData)
{
    temp_folder tmp;
    // An absolute APPDATA decides the location, and the call creates the vendor folder itself.
    scoped_env appdata("APPDATA", tmp.str());
    const std::string folder = vx1::get_utils()->get_appdata_folder();
    EXPECT_EQ(folder, tmp.str() + "/Vexmora");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(vx1::get_utils()->get_appdata_folder(), folder) << "an existing folder is the normal case";
}

struct appdata_case {
    const char* name;
    const char* appdata;                 // APPDATA as it is set (null: unset)
    std::optional<std::string> xdg;      // relative to the temp folder unless it starts with '!'
    std::string expected;                // relative to the temp folder
};

TEST(AppDataFolder, WithoutAppDataTheXdgConfigFolderIsUsed)
{
    // An APPDATA that is empty or relative is passed over, and a trailing slash on XDG_CONFIG_HOME
    // adds no second separator.
    const appdata_case cases[] = {
        {"xdg", nullptr, "config", "config/Vexmora"},
        {"xdg with slash", nullptr, "config/", "config/Vexmora"},
        {"empty appdata", "", "config", "config/Vexmora"},
        {"relative appdata", "Roaming", std::nullopt, "home/.config/Vexmora"},
        {"no xdg", nullptr, std::nullopt, "home/.config/Vexmora"},
        {"empty xdg", nullptr, "!", "home/.config/Vexmora"},
        {"relative xdg", nullptr, "!relative/config", "home/.config/Vexmora"},
    };
    // Each case gets a fresh temp folder holding home. A leading '!' means the rest is used
    // literally, so "!" sets XDG_CONFIG_HOME empty and "!relative/config" sets a relative path;
    // both fall back to HOME/.config like an unset variable.
    for (const appdata_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder tmp;
        fs::create_directory(tmp.str() + "/home");
        std::optional<std::string> xdg;
        if (c.xdg)
            xdg = c.xdg->rfind('!', 0) == 0 ? c.xdg->substr(1) : tmp.str() + "/" + *c.xdg;
        scoped_env appdata("APPDATA", c.appdata ? std::optional<std::string>(c.appdata) : std::nullopt);
        scoped_env config("XDG_CONFIG_HOME", xdg);
        scoped_env home("HOME", tmp.str() + "/home");

        const std::string folder = vx1::get_utils()->get_appdata_folder();
        EXPECT_EQ(folder, tmp.str() + "/" + c.expected);
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST(PathSeparator, IsOneSlashAndTheSameString)
{
    const std::string& a = vx1::get_utils()->get_path_separator();
    EXPECT_EQ(a, "/");
    // Comparing addresses checks that each call hands back a reference to one and the same string.
    EXPECT_EQ(&a, &vx1::get_utils()->get_path_separator());
}

} // namespace
