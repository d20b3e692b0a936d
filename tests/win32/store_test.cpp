// The theme store on Windows: the built-in theme from the program's resources,
// and the app-data theme folder.
#include "store/huedial_vault.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using huedial_test::scoped_env;
using huedial_test::temp_folder;

// The default theme has uuid 1, and a second get_theme_collection call returns the same collection
// pointer instead of a new one.
TEST(Store, BuiltInThemeComesFromTheResource)
{
    vx1::huedial_vault vault;
    const auto collection = vault.get_theme_collection();
    ASSERT_NE(collection->get_default_theme(), nullptr);
    EXPECT_EQ(collection->get_default_theme()->get_uuid(), 1u);
    EXPECT_EQ(vault.get_theme_collection(), collection);
}

TEST(Store, ThemesStoredInAppDataAreReadBack)
{
    temp_folder tmp;
    // APPDATA points at the temporary folder, so the store writes there and not into the user's
    // real app data.
    scoped_env appdata("APPDATA", tmp.str());
    const auto builtin = vx1::huedial_vault::import_theme_from_resources("THEME_00000001.HDX");
    ASSERT_NE(builtin, nullptr);
    auto copy = std::make_shared<vx1::tintset_v1>(*builtin);
    copy->set_head_info("Copy", 171, 4);
    vx1::huedial_vault::store_theme_in_appdata(copy);
    // 171 is 0xab, written as eight hex digits in the file name under Vexmora/Huedial.
    EXPECT_TRUE(fs::is_regular_file(tmp.path() / "Vexmora" / "Huedial" / "theme_000000ab.hdx"));

    // A fresh vault finds the copy only by reading the app-data folder, and reports the version 4
    // stored with it.
    vx1::huedial_vault vault;
    vault.fill_theme_collection_from_appdata();
    const auto read_back = vault.get_theme_collection()->get_theme_by_uid(171);
    ASSERT_NE(read_back, nullptr);
    EXPECT_EQ(read_back->get_version(), 4u);
}

} // namespace
