/*
 * Runs huedial_vault against the local theme server. Each test sets APPDATA to the fixture's
 * app_data before any vault exists, writes a manifest and theme containers, starts download_themes
 * with a completion_probe routine, and checks installed files, loaded versions and the server's
 * request log. Downloads run on a thread of their own, so tests poll with wait_until on the
 * probe's call count or on get_download_percentage returning to -1 before they look. The fixture's
 * vault is made after APPDATA is set and destroyed before it is restored. Some tests build more
 * vaults of their own, each standing for a later start of the editor.
 */
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "store/huedial_vault.h"
#include "store/theme_folder_files.h"
#include "tests/download/completion_probe.h"
#include "tests/download/theme_server_fixture.h"
#include "theme/tintset.h"
#include "theme/tintset_file_serializer.h"

namespace vx1::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Upper bound on how long stopping or releasing a pass may hold the caller, even while the server
// is slow or silent.
constexpr auto stop_limit = 1000ms;

class vault_download_test : public theme_server_test {
protected:
    // The order matters: the server fixture comes up first, so app_data exists, then APPDATA is
    // saved and overridden, and the vault is created last.
    void SetUp() override
    {
        theme_server_test::SetUp();
        // An empty optional afterwards means APPDATA was not set at all, so TearDown unsets it
        // instead of setting it to an empty value.
        if (const char* value = std::getenv("APPDATA"))
            saved_app_data = value;
        // The third argument 1 overwrites any value already there.
        setenv("APPDATA", app_data.c_str(), 1);
        // Created only after APPDATA points at the test's folder.
        vault = std::make_unique<huedial_vault>();
    }

    void TearDown() override
    {
        // Reverses SetUp: the vault goes before APPDATA is restored and before the server fixture
        // is torn down.
        vault.reset();
        if (saved_app_data)
            setenv("APPDATA", saved_app_data->c_str(), 1);
        else
            unsetenv("APPDATA");
        theme_server_test::TearDown();
    }

    // The path of a file in the vault's theme folder, computed the way the vault computes it under
    // the current environment.
    fs::path installed(const std::string& name) const
    {
        return huedial_vault::get_huedial_appdata_folder_path() / name;
    }

    // The store under test in most cases; some tests build their own vaults instead.
    std::unique_ptr<huedial_vault> vault;
    completion_probe probe;

private:
    // Empty when APPDATA was unset before the test.
    std::optional<std::string> saved_app_data;
};

// With no download ever started there is no client: progress is -1, the server version is 0,
// stopping does nothing and the server sees no request.
TEST_F(vault_download_test, WithoutClientThereIsNoProgressAndNoServerVersion)
{
    EXPECT_EQ(vault->get_download_percentage(), -1.0f);
    EXPECT_EQ(vault->get_server_version_of_theme(42), 0);
    vault->stop_download_themes();
    EXPECT_TRUE(requests().empty());
}

// The theme folder holds more themes than a start loads: those left out are
// on disk all the same, so only the theme that is really missing (or older)
// is fetched, at this start and the next.
TEST_F(vault_download_test, WhatToFetchComesFromTheThemeFilesOnDiskLoadedOrNot)
{
    // Two more files than one start loads, so at least two themes on disk stay out of the
    // collection.
    const std::uint32_t on_disk = huedial_vault::max_themes_loaded + 2;
    std::string manifest = "{";
    // Uids start at 2, so uid 2 is among the files on disk at version 1.
    for (std::uint32_t uid = 2; uid < 2 + on_disk; ++uid) {
        const std::string name = tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, "theme_", ".hdx");
        write_file_bytes(installed(name), theme_container_bytes(uid, 1));
        manifest += "\"" + tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, nullptr) +
                    "\": 1, ";
    }
    // One theme the server has newer, one the folder lacks.
    manifest += R"("00000002": 2, "00000fff": 1})";
    // The manifest names uid 2 twice; the later entry, version 2, is the one taken, as in
    // LaterDuplicateUidOverwritesTheEarlierOne.
    write_manifest(manifest);
    // Only these two containers are served, so a request for any other uid would fail.
    serve_theme(2, 2);
    serve_theme(0xfff, 1);

    // The second start must fetch nothing more, because both themes are on disk by then.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // A new vault stands for a new process that knows nothing of the previous start.
        huedial_vault fresh;
        ::testing::internal::CaptureStderr();
        // Its stderr is captured and dropped.
        fresh.fill_theme_collection_from_appdata();
        ::testing::internal::GetCapturedStderr();
        // Fewer themes are loaded than lie on disk, so the files left out can only be seen on
        // disk.
        ASSERT_LT(fresh.get_theme_collection()->get_theme_uids_with_versions().size(), on_disk);
        fresh.download_themes(base_url(), probe.routine());
        // Waits until no pass runs. On the second start no pass may begin at all, so the probe's
        // call count cannot serve as the signal.
        ASSERT_TRUE(wait_until([&] { return fresh.get_download_percentage() == -1.0f; }));
        fresh.stop_download_themes();
    }
    // A set for which uids were fetched, and the size to show each was fetched only once over both
    // starts.
    const std::vector<std::string> fetched = theme_requests();
    EXPECT_EQ(std::set<std::string>(fetched.begin(), fetched.end()),
              (std::set<std::string>{"/00/00/0002.hdx", "/00/00/0fff.hdx"}));
    EXPECT_EQ(fetched.size(), 2u);
}

// A theme file whose head names the version the server lists but that the
// scan cannot load is no installed theme: it is fetched again, and the
// download is marked as one.
TEST_F(vault_download_test, AThemeFileTheScanCannotLoadIsFetchedAgain)
{
    // 0x2a is uid 42.
    write_manifest(R"({"0000002a": 3})");
    const std::string fresh = serve_theme(42, 3);
    // Two files that carry uid 42 and version 3 but do not load: the first half of a real
    // container, and a container with no anchors, below the two a kept theme needs.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"cut short", fresh.substr(0, fresh.size() / 2)},
        {"without anchors", theme_container_bytes(42, 3, 0)},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.what);
        // Each iteration writes its damaged file under the installed name.
        write_file_bytes(installed("theme_0000002a.hdx"), file.bytes);
        // Drops the mark left by the previous iteration's download, so the final check sees only
        // this one's.
        fs::remove(downloaded_mark_path(installed("theme_0000002a.hdx")));
        // A fresh vault, so nothing from the previous iteration is loaded.
        huedial_vault host;
        ::testing::internal::CaptureStderr();
        host.fill_theme_collection_from_appdata();
        const std::string report = ::testing::internal::GetCapturedStderr();
        // The scan reports the damaged file as skipped.
        EXPECT_NE(report.find("theme_0000002a.hdx is skipped"), std::string::npos) << report;
        completion_probe done;
        // The completion routine refills the collection, so the theme fetched again is loaded when
        // the probe counts its call.
        ASSERT_TRUE(host.download_themes(base_url(), done.routine([&](auto&) {
            host.fill_theme_collection_from_appdata();
        })));
        // One call, because the damaged file did not count as version 3.
        ASSERT_TRUE(wait_until([&] { return done.calls() == 1; }));
        host.stop_download_themes();
        EXPECT_EQ(read_file_bytes(installed("theme_0000002a.hdx")), fresh);
        ASSERT_TRUE(host.get_theme_collection()->get_theme_by_uid(42));
        // Exactly one file for uid 42 remains, and it is flagged as downloaded.
        const auto files = theme_files_in_load_order(huedial_vault::get_huedial_appdata_folder_path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(files[0].downloaded);
    }
}

// The user's older copy of a theme beside the download of its newer
// version: of one uid the most recently changed file is the theme, whoever
// made it, and a version on disk is never fetched again, also when the
// user's copy is changed last and wins.
TEST_F(vault_download_test, TheNewestFileOfAUidWinsWhoeverMadeItAndNoVersionOnDiskIsFetchedAgain)
{
    write_manifest(R"({"0000002a": 3})");
    // The server has version 3.
    const std::string fresh = serve_theme(42, 3);
    // The user's copy is version 2, stored under a name of the user's own choosing.
    const std::string users = theme_container_bytes(42, 2);
    write_file_bytes(installed("old_2a.hdx"), users);
    // Its time is set in the past, so the download written later is the newer file.
    set_file_time(installed("old_2a.hdx"), 1'700'000'000);

    // Each start is a process of its own: a store, a fill at attach, and the
    // downloads of the editor with their fill at the end.
    const auto editor_start = [&] {
        // A new vault for each start, as for a new process.
        huedial_vault host;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        host.fill_theme_collection_from_appdata();
        completion_probe done;
        // false means nothing needed fetching, which the next line counts as completed.
        const bool running = host.download_themes(base_url(), done.routine([&](auto&) {
            host.fill_theme_collection_from_appdata();
        }));
        const bool completed = !running || wait_until([&] { return done.calls() == 1; });
        host.stop_download_themes();
        ::testing::internal::GetCapturedStdout();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(completed) << said;
        const auto theme = host.get_theme_collection()->get_theme_by_uid(42);
        // 0 when uid 42 is not loaded.
        return theme ? theme->get_version() : 0u;
    };
    // The first start downloads version 3. The second finds version 3 on disk and loads it.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_EQ(editor_start(), 3u);
    }
    EXPECT_EQ(read_file_bytes(installed("theme_0000002a.hdx")), fresh);

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Moves the user's copy a minute into the future, so it is now the newest file of uid 42.
    set_file_time(installed("old_2a.hdx"), std::chrono::duration_cast<std::chrono::seconds>(now).count() + 60);
    // The older version wins by its time.
    EXPECT_EQ(editor_start(), 2u);
    // The user's file is left as it was.
    EXPECT_EQ(read_file_bytes(installed("old_2a.hdx")), users);
    // Over all three starts the theme was requested only once: with version 3 on disk, a winning
    // version 2 does not bring a new fetch.
    EXPECT_EQ(theme_requests(), std::vector<std::string>{"/00/00/002a.hdx"});
}

TEST_F(vault_download_test, DownloadsNewerThemesAndKeepsTheClientForTheSameServer)
{
    write_manifest(R"({"0000002a": 3})");
    const std::string fresh = serve_theme(42, 3);
    // Version 2 lives only in the collection in memory; no file is on disk.
    vault->get_theme_collection()->add_or_replace_theme(std::make_shared<tintset_v1>("Old", 2, 42));
    auto refill = [&] { vault->fill_theme_collection_from_appdata(); };

    // The routine refills the collection from disk once the pass has installed the file.
    ASSERT_TRUE(vault->download_themes(base_url(), probe.routine([&](auto&) { refill(); })));
    ASSERT_TRUE(wait_until([&] { return probe.calls() == 1; }));
    // The probe is called before the pass ends, so the percentage is checked separately.
    ASSERT_TRUE(wait_until([&] { return vault->get_download_percentage() == -1.0f; }));

    EXPECT_EQ(read_file_bytes(installed("theme_0000002a.hdx")), fresh);
    EXPECT_EQ(vault->get_theme_collection()->get_theme_by_uid(42)->get_version(), 3u);
    EXPECT_EQ(vault->get_server_version_of_theme(42), 3);
    EXPECT_EQ(requests(), (std::vector<std::string>{"/manifest.json", "/00/00/002a.hdx"}));

    // The same client still knows the manifest's time.
    ::testing::internal::CaptureStdout();
    // The same client keeps the manifest's file time. An unchanged manifest starts no pass and
    // prints the line below.
    bool running = vault->download_themes(base_url(), probe.routine());
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(running);
    EXPECT_EQ(output, "No new manifest to download.\n");
    // Only one more request, the manifest itself; no theme is asked for.
    EXPECT_EQ(requests().size(), 3u);
}

TEST_F(vault_download_test, AnotherServerReplacesTheClientAfterStoppingItsPass)
{
    write_manifest(R"({"0000002a": 3})");
    const std::string fresh = serve_theme(42, 3);
    // "slow" keeps the first transfer open long enough for the second call to arrive during it.
    ASSERT_TRUE(vault->download_themes(base_url("slow"), probe.routine()));
    ASSERT_TRUE(wait_until([&] { return theme_requests().size() == 1; }));
    // Lets some bytes of the slow transfer arrive before the switch.
    std::this_thread::sleep_for(200ms);

    completion_probe second;
    ::testing::internal::CaptureStdout();
    // A different base URL replaces the client and stops its pass first.
    bool running = vault->download_themes(base_url("plain"), second.routine());
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(running);
    // A new client takes the manifest over although its time did not change.
    EXPECT_EQ(output, "");

    ASSERT_TRUE(wait_until([&] { return second.calls() == 1; }));
    vault->stop_download_themes();
    // The stopped pass never runs its completion routine.
    EXPECT_EQ(probe.calls(), 0);
    EXPECT_EQ(read_file_bytes(installed("theme_0000002a.hdx")), fresh);
    // Neither the install nor the stop leaves a temporary file.
    EXPECT_FALSE(fs::exists(installed("0000002a.hdx~")));
    EXPECT_EQ(theme_requests(), (std::vector<std::string>{"/slow/00/00/002a.hdx", "/plain/00/00/002a.hdx"}));
}

TEST_F(vault_download_test, StopEndsAPassOnASilentServerPromptly)
{
    write_manifest(R"({"0000002a": 3})");
    serve_theme(42, 3);
    ASSERT_TRUE(vault->download_themes(base_url("silent"), probe.routine()));
    ASSERT_TRUE(wait_until([&] { return theme_requests().size() == 1; }));
    // The first file is still out, so progress stands at 0 percent.
    EXPECT_EQ(vault->get_download_percentage(), 0.0f);

    auto started = std::chrono::steady_clock::now();
    vault->stop_download_themes();
    // Stop must not wait for the silent server.
    EXPECT_LT(std::chrono::steady_clock::now() - started, stop_limit);
    EXPECT_EQ(vault->get_download_percentage(), -1.0f);
    EXPECT_EQ(probe.calls(), 0);
    // Nothing is installed from the silent transfer.
    EXPECT_FALSE(fs::exists(installed("theme_0000002a.hdx")));
}

// What the host adapters do before the module can be unloaded.
TEST_F(vault_download_test, ReleasingTheClientEndsItsPassAndTheNextDownloadStartsAfresh)
{
    write_manifest(R"({"0000002a": 3})");
    const std::string fresh = serve_theme(42, 3);
    ASSERT_TRUE(vault->download_themes(base_url("slow"), probe.routine()));
    ASSERT_TRUE(wait_until([&] { return theme_requests().size() == 1; }));

    const auto started = std::chrono::steady_clock::now();
    // Must return within stop_limit although the slow transfer is still open.
    vault->release_web_client();
    EXPECT_LT(std::chrono::steady_clock::now() - started, stop_limit);
    // The pass ended before the call returned, and the client went with all it knew.
    EXPECT_EQ(vault->get_download_percentage(), -1.0f);
    // The manifest's versions went with the client.
    EXPECT_EQ(vault->get_server_version_of_theme(42), 0);
    EXPECT_EQ(probe.calls(), 0);
    // The stopped transfer left no partial file.
    EXPECT_TRUE(fs::is_empty(huedial_vault::get_huedial_appdata_folder_path())) << "no partial file left";
    // A second release with no client in place is harmless.
    vault->release_web_client();

    completion_probe second;
    ASSERT_TRUE(vault->download_themes(base_url("plain"), second.routine()));
    ASSERT_TRUE(wait_until([&] { return second.calls() == 1; }));
    EXPECT_EQ(read_file_bytes(installed("theme_0000002a.hdx")), fresh);
    // The new client fetches the manifest again before the theme.
    EXPECT_EQ(requests(), (std::vector<std::string>{"/slow/manifest.json", "/slow/00/00/002a.hdx",
                                                     "/plain/manifest.json", "/plain/00/00/002a.hdx"}));
}

} // namespace
} // namespace vx1::test
