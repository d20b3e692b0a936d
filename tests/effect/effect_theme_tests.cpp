// The current theme as the editor uses it, theme import and the theme-server setting.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/effect/effect_fixture.h"
#include "theme/effect/create_component.h"
#include "theme/effect/theme_server_setting.h"
#include "theme/effect/vault.h"

namespace vx1::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t first_uid = 0x7e570301;
constexpr std::uint32_t second_uid = 0x7e570302;
constexpr std::uint32_t imported_uid = 0x7e570310;

class effect_theme_test : public effect_test {
protected:
    void SetUp() override
    {
        attached = make_attached_effect();
        ASSERT_NE(attached.effect, nullptr);
    }

    attached_effect attached;
};

TEST_F(effect_theme_test, background_stays_valid_while_held_after_the_theme_changes)
{
    add_to_collection(make_test_theme(first_uid, "First", 1, {0.0f, 90.0f}, "first wheel image"));
    add_to_collection(make_test_theme(second_uid, "Second", 1, {0.0f, 90.0f}, "second"));
    ASSERT_TRUE(attached.effect->is_theme_available(first_uid));
    attached.effect->select_theme(first_uid);
    EXPECT_EQ(attached.effect->get_current_theme_name(), "First");
    EXPECT_EQ(attached.effect->get_current_theme_uid(), first_uid);

    // held keeps the theme shared_ptr along with data and size; the test checks that the bytes
    // stay readable after the theme is deselected and removed.
    theme_background held = attached.effect->get_current_background_data();
    attached.effect->select_theme(second_uid);
    get_vault()->get_theme_collection()->remove_theme(first_uid);
    ASSERT_NE(held.data, nullptr);
    EXPECT_EQ(std::string(held.data, held.size), "first wheel image");
    EXPECT_EQ(attached.effect->get_current_theme_name(), "Second");
}

TEST_F(effect_theme_test, theme_changes_on_one_thread_while_another_renders_and_reads)
{
    add_to_collection(make_test_theme(first_uid, "First", 1, {0.0f, 90.0f}, "first wheel image"));
    add_to_collection(make_test_theme(second_uid, "Second", 1, {45.0f, 270.0f}, "second"));
    auto strength = std::dynamic_pointer_cast<cparameter_continuous_v1>(
        attached.component->get_parameter_by_name("Strength"));
    // Full strength, so each render actually applies the current theme.
    strength->set_float(100.0f, true);
    attached.effect->select_theme(first_uid);

    std::atomic<bool> done{false};
    // Switches between the two themes 400 times while the main thread renders and reads the
    // background.
    std::thread selector([&] {
        for (int i = 0; i < 400; ++i)
            attached.effect->select_theme(i % 2 == 0 ? first_uid : second_uid);
        done = true;
    });
    int renders = 0;
    bool backgrounds_intact = true;
    // The loop renders at least once even when the selector finishes first.
    while (!done || renders == 0) {
        begin_render(attached);
        ++renders;
        const theme_background background = attached.effect->get_current_background_data();
        const std::string bytes(background.data, background.size);
        // A background that matches neither full string would mean data and size came from
        // different themes.
        backgrounds_intact = backgrounds_intact && (bytes == "first wheel image" || bytes == "second");
    }
    selector.join();
    EXPECT_TRUE(backgrounds_intact);
}

TEST_F(effect_theme_test, availability_counts_the_default_theme)
{
    // uid 1 is the built-in default and counts as available; selecting an unknown uid leaves no
    // theme and an empty background.
    EXPECT_TRUE(attached.effect->is_theme_available(1));
    EXPECT_FALSE(attached.effect->is_theme_available(0x7e57dead));
    attached.effect->select_theme(0x7e57dead);
    const theme_background none = attached.effect->get_current_background_data();
    EXPECT_EQ(none.theme, nullptr);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.size, 0u);
}

TEST_F(effect_theme_test, import_adds_and_stores_the_theme)
{
    // Registered before the import, since a successful import adds the theme and writes its file.
    forget_theme_at_end(imported_uid);
    const fs::path folder = make_temp_folder("import");
    write_theme_folder(folder, "Imported", 2, "7e570310");

    imported_theme result;
    std::string error = "before";
    ASSERT_TRUE(attached.effect->import_and_store_theme(folder.string(), result, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.name, "Imported");
    EXPECT_EQ(result.uid, imported_uid);
    const auto theme = get_vault()->get_theme_collection()->get_theme_by_uid(imported_uid);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->get_version(), 2u);
    EXPECT_EQ(theme->get_luts().size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(stored_theme_file(imported_uid)));
}

// A theme the store cannot write (a folder in the way of its file) would be
// gone at the next start: the import is refused and the collection keeps
// what it had.
TEST_F(effect_theme_test, import_the_store_cannot_write_is_refused)
{
    constexpr std::uint32_t uid = 0x7e570312;
    forget_theme_at_end(uid);
    const fs::path folder = make_temp_folder("unwritable");
    write_theme_folder(folder, "Unwritable", 2, "7e570312");
    // A directory at the store file's path makes writing that file fail.
    fs::create_directories(stored_theme_file(uid) / "in the way");

    // Prefilled, so the test can show that a refused import leaves result untouched.
    imported_theme result{"unchanged", 7};
    std::string error;
    EXPECT_FALSE(attached.effect->import_and_store_theme(folder.string(), result, error));
    EXPECT_EQ(error, "The theme could not be saved in the theme folder " +
                         huedial_vault::get_huedial_appdata_folder_path().string() + ".");
    EXPECT_FALSE(attached.effect->is_theme_available(uid));
    EXPECT_EQ(result.uid, 7u);
    // The blocking directory is not a theme file, so it is removed by hand.
    fs::remove_all(stored_theme_file(uid));
}

// Themes are optional: a theme folder that cannot be read costs the effect
// its stored themes, never its attach, and why is said once, not at every
// attach.
TEST_F(effect_theme_test, a_theme_folder_that_is_a_file_leaves_the_built_in_theme_said_once)
{
    const fs::path themes = huedial_vault::get_huedial_appdata_folder_path();
    const file_in_place_of broken(themes);
    ::testing::internal::CaptureStderr();
    std::vector<attached_effect> effects;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_THROW(effects.push_back(make_attached_effect()));
        ASSERT_NE(effects.back().effect, nullptr);
        EXPECT_EQ(effects.back().effect->get_current_theme_uid(), 1u);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string line = "Theme folder " + themes.string() + " is not used: it is not a folder.\n";
    const std::size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    // A second search starting after the first match must fail: the line appears once across three
    // attaches.
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
}

// An import whose theme folder cannot be made or used says why, in the
// host's language, and keeps the collection as it was.
TEST_F(effect_theme_test, import_into_a_theme_folder_that_cannot_be_used_says_why)
{
    constexpr std::uint32_t uid = 0x7e570313;
    forget_theme_at_end(uid);
    const fs::path folder = make_temp_folder("homeless");
    write_theme_folder(folder, "Homeless", 1, "7e570313");
    const fs::path themes = huedial_vault::get_huedial_appdata_folder_path();
    // The system's text for a not-a-directory error, expected when the folder's parent is a file.
    const std::string not_a_directory = std::make_error_code(std::errc::not_a_directory).message();
    const struct {
        const char* label;
        fs::path file_at;
        int language;
        std::string expected;
    } cases[] = {
        {"theme folder is a file", themes, 0,
         "The theme could not be saved in the theme folder " + themes.string() + ": it is not a folder."},
        {"theme folder is a file, German", themes, 1,
         "Die Theme konnte nicht im Theme-Ordner " + themes.string() + " gespeichert werden: er ist kein Ordner."},
        {"vendor folder is a file", themes.parent_path(), 0,
         "The theme could not be saved in the theme folder " + themes.string() + ": " + not_a_directory + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case puts its folder back when the iteration ends, before the next case starts.
        const file_in_place_of broken(c.file_at);
        const attached_effect importer = make_attached_effect(c.language);
        imported_theme result{"unchanged", 7};
        std::string error;
        bool imported = true;
        // An exception would fail the assertion and skip the rest of the case.
        ASSERT_NO_THROW(imported = importer.effect->import_and_store_theme(folder.string(), result, error));
        EXPECT_FALSE(imported);
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(result.uid, 7u);
        EXPECT_FALSE(importer.effect->is_theme_available(uid));
    }
}

struct import_failure_case {
    const char* label;
    int language;
    const char* expected_start;
};

class effect_import_failure : public effect_theme_test,
                              public ::testing::WithParamInterface<import_failure_case> {};

TEST_P(effect_import_failure, missing_theme_json_is_explained_in_the_host_language)
{
    const import_failure_case& c = GetParam();
    attached = make_attached_effect(c.language);
    // A brace in the folder name must not cut the message short.
    const fs::path folder = make_temp_folder("no}json");
    imported_theme result{"unchanged", 7};
    std::string error;
    EXPECT_FALSE(attached.effect->import_and_store_theme(folder.string(), result, error));
    // rfind with position 0 finds only a match at the start, so this checks the message's prefix.
    EXPECT_EQ(error.rfind(c.expected_start, 0), 0u) << error;
    // The message must contain the full theme.json path, including the brace from the folder name.
    EXPECT_NE(error.find((folder / "theme.json").string()), std::string::npos) << error;
    EXPECT_EQ(result.name, "unchanged");
    EXPECT_EQ(result.uid, 7u);
}

INSTANTIATE_TEST_SUITE_P(effect_theme, effect_import_failure,
                         ::testing::Values(import_failure_case{"english", 0, "Failed to open or read file '"},
                                           import_failure_case{"german", 1, "Fehler beim Öffnen"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(effect_theme_test, import_that_throws_is_an_unexpected_error)
{
    const fs::path folder = make_temp_folder("short-cube");
    write_theme_folder(folder, "Broken", 2, "7e570311");
    // Cuts warm.cube down to one line of values after the header, where edge 2 needs eight.
    std::ofstream(folder / "warm.cube", std::ios::trunc) << "LUT_3D_SIZE 2\n0 0 0\n";

    // The same broken folder is imported with a host in each language, and each gives a fixed
    // message.
    for (const auto& [language, text] : {std::pair{0, "Unexpected error."}, std::pair{1, "Unerwarteter Fehler."}}) {
        attached = make_attached_effect(language);
        imported_theme result;
        std::string error;
        EXPECT_FALSE(attached.effect->import_and_store_theme(folder.string(), result, error));
        EXPECT_EQ(error, text);
    }
    EXPECT_FALSE(attached.effect->is_theme_available(0x7e570311));
}

TEST(effect_theme_no_host, import_without_host_does_nothing)
{
    // No host is attached, so the import returns false without writing error.
    std::shared_ptr<icomponent_v1> component(create_ccomponent());
    auto* effect = dynamic_cast<huedial*>(component.get());
    ASSERT_NE(effect, nullptr);
    imported_theme result;
    std::string error = "untouched";
    EXPECT_FALSE(effect->import_and_store_theme("/nowhere", result, error));
    EXPECT_EQ(error, "untouched");
}

TEST(theme_server_setting, environment_overrides_the_build_default)
{
    ASSERT_EQ(unsetenv("HUEDIAL_THEME_SERVER_URL"), 0);
    EXPECT_EQ(theme_server_base_url_setting(), HUEDIAL_THEME_SERVER_URL_EXPECTED);
    // Trailing slashes in the environment value are dropped from the returned address.
    ASSERT_EQ(setenv("HUEDIAL_THEME_SERVER_URL", "http://127.0.0.1:9/themes//", 1), 0);
    EXPECT_EQ(theme_server_base_url_setting(), "http://127.0.0.1:9/themes");
    // Unset again so later tests see the build default.
    ASSERT_EQ(unsetenv("HUEDIAL_THEME_SERVER_URL"), 0);
}

} // namespace
} // namespace vx1::test
