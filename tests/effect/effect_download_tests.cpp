// Theme downloads started by the effect, and imports checked against the
// versions the theme server lists, with a real HTTP server on 127.0.0.1.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/download/theme_server_fixture.h"
#include "tests/effect/effect_fixture.h"
#include "theme/effect/vault.h"
#include "theme/tintset_file_serializer.h"

namespace vx1::test {
namespace {

namespace fs = std::filesystem;

// served_uid is both served and listed at version 3, equal_uid is only listed at version 2, and
// unlisted_uid appears in neither.
constexpr std::uint32_t served_uid = 0x7e570401;
constexpr std::uint32_t equal_uid = 0x7e570402;
constexpr std::uint32_t unlisted_uid = 0x7e570403;

std::string hex(std::uint32_t uid)
{
    return tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, nullptr);
}

class effect_download_test : public theme_server_test {
protected:
    void SetUp() override
    {
        theme_server_test::SetUp();
        if (HasFatalFailure())
            return;
        serve_theme(served_uid, 3);
        // The manifest maps each uid in hex to its server version; doubled braces are literal
        // braces in fmt.
        write_manifest(fmt::format("{{\"{}\": 3, \"{}\": 2}}", hex(served_uid), hex(equal_uid)));
        // The final 1 lets setenv overwrite any existing value, so the effect always reaches the
        // local server; TearDown unsets it.
        ASSERT_EQ(setenv("HUEDIAL_THEME_SERVER_URL", base_url().c_str(), 1), 0);
    }

    void TearDown() override
    {
        // Downloads stop before the cleanup removes each test uid from the collection and deletes
        // its stored file. Removal errors are ignored because some uids never got a file.
        const auto vault = get_vault();
        vault->stop_download_themes();
        unsetenv("HUEDIAL_THEME_SERVER_URL");
        for (std::uint32_t uid : {served_uid, equal_uid, unlisted_uid}) {
            vault->get_theme_collection()->remove_theme(uid);
            std::error_code ignored;
            fs::remove(stored_theme_file(uid), ignored);
        }
        theme_server_test::TearDown();
    }

    // Starts the downloads the way the editor does and waits for the pass.
    attached_effect start_downloads(int language = 0)
    {
        attached_effect attached = make_attached_effect(language);
        // EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions
        // returning void.
        EXPECT_NE(attached.effect, nullptr);
        attached.effect->start_theme_downloads();
        return attached;
    }

    void import_version(attached_effect& attached, std::uint32_t uid, int version, bool& ok, std::string& error)
    {
        // The folder name carries uid and version so each import writes its own folder under root.
        const fs::path folder = root / fmt::format("import-{}-{}", hex(uid), version);
        write_theme_folder(folder, "Local", version, hex(uid));
        imported_theme result;
        ok = attached.effect->import_and_store_theme(folder.string(), result, error);
    }
};

TEST_F(effect_download_test, downloaded_theme_enters_the_collection)
{
    attached_effect attached = start_downloads();
    ASSERT_TRUE(wait_until([&] { return attached.effect->is_theme_available(served_uid); }));
    EXPECT_EQ(get_vault()->get_theme_collection()->get_theme_by_uid(served_uid)->get_version(), 3u);
    EXPECT_TRUE(fs::is_regular_file(stored_theme_file(served_uid)));
    // A finished download must not change the current theme, which stays the built-in uid 1.
    EXPECT_EQ(attached.effect->get_current_theme_uid(), 1u);
}

struct refusal_case {
    const char* label;
    int language;
    const char* text;
};

class effect_import_refusal : public effect_download_test, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(effect_import_refusal, older_local_version_than_the_server_is_refused)
{
    attached_effect attached = start_downloads(GetParam().language);
    // Once the server version 3 is known, downloads stop and the downloaded copy is removed.
    // Importing version 2 is then judged only against the listed version, and 2 below 3 is
    // refused.
    ASSERT_EQ(get_vault()->get_server_version_of_theme(served_uid), 3);
    get_vault()->stop_download_themes();
    get_vault()->get_theme_collection()->remove_theme(served_uid);

    bool ok = true;
    std::string error;
    import_version(attached, served_uid, 2, ok, error);
    EXPECT_FALSE(ok);
    // The refusal text follows the language the effect was attached with, 0 or 1.
    EXPECT_EQ(error, GetParam().text);
    EXPECT_FALSE(attached.effect->is_theme_available(served_uid));
}

INSTANTIATE_TEST_SUITE_P(
    effect_download, effect_import_refusal,
    ::testing::Values(
        refusal_case{"english", 0,
                     "Version of theme on server (3) is greater than local version (2). This is not allowed."},
        refusal_case{"german", 1,
                     "Die Version der Theme auf dem Server (3) ist ist größer als die lokale version (2). "
                     "Das darf nicht sein."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(effect_download_test, same_version_as_the_server_or_unlisted_imports)
{
    attached_effect attached = start_downloads();
    ASSERT_EQ(get_vault()->get_server_version_of_theme(equal_uid), 2);
    // Version 2 equals the listed version for equal_uid, and unlisted_uid has no server version.
    // Both imports must succeed and write a stored file.
    for (std::uint32_t uid : {equal_uid, unlisted_uid}) {
        SCOPED_TRACE(hex(uid));
        bool ok = false;
        std::string error;
        import_version(attached, uid, 2, ok, error);
        EXPECT_TRUE(ok) << error;
        EXPECT_TRUE(attached.effect->is_theme_available(uid));
        EXPECT_TRUE(fs::is_regular_file(stored_theme_file(uid)));
    }
}

} // namespace
} // namespace vx1::test
