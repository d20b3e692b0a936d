/*
 * Tests huedial_web_client_v1 directly against the local theme server, through web_client_test's
 * make_client, which points theme files and the manifest at chosen server modes and the theme
 * folder at the fixture's. schedule_theme_download fetches the manifest, compares it with the
 * local version map and queues newer or missing uids. A pass on its own thread then writes each
 * file into a temporary, installs it, and calls the completion routine about half a second after
 * the last file. Tests wait on the completion_probe or on are_themes_downloading, then call
 * finish_pass or wait_for_download, so the thread is joined before files and the request log are
 * read. They cover URL and name building, queueing, single-file failures, manifest times and
 * refusals, stopping, and unusable folders.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include "store/huedial_web_client.h"
#include "tests/download/completion_probe.h"
#include "tests/download/theme_server_fixture.h"
#include "tests/download/web_client_fixture.h"
#include "tests/support/as_nobody.h"
#include "theme/tintset.h"
#include "theme/tintset_file_serializer.h"

namespace vx1::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using version_map = huedial_web_client_v1::version_map;

// A fixed file time in seconds since 1970. Cases move it by 60 s to make a manifest older or
// newer.
constexpr std::int64_t manifest_time = 1'700'000'000;
// Upper bound on how long a stop, or the destruction of a client, may hold the caller.
constexpr auto stop_limit = 1000ms;

TEST_F(web_client_test, BuildsThemeUrlsAndFileNamesFromEightHexDigits)
{
    auto& c = make_client();
    // 42 is 0000002a in eight hex digits, split as two, two and four: 00/00/002a.
    EXPECT_EQ(c.constructThemeURL(42), base_url() + "/00/00/002a.hdx");
    // 0x12345678 splits the same way into 12/34/5678.
    EXPECT_EQ(c.constructThemeURL(0x12345678u), base_url() + "/12/34/5678.hdx");
    // The temporary name is the eight digits with ".hdx~" and no prefix.
    EXPECT_EQ(c.constructLocalPathTemp(42), (theme_folder / "0000002a.hdx~").string());
    // The installed name adds the "theme_" prefix: 0xabcdef becomes theme_00abcdef.hdx.
    EXPECT_EQ(c.constructLocalPathFinal(0xabcdefu), (theme_folder / "theme_00abcdef.hdx").string());
    EXPECT_EQ(c.get_base_url(), base_url());
    EXPECT_EQ(huedial_web_client_v1::hexToUnsignedInt("0000002a"), 42u);
}

TEST_F(web_client_test, InitAloneAsksForTheNamedManifest)
{
    huedial_web_client_v1 c;
    // Without set_manifest_url, init's second argument names the manifest file asked for.
    c.init(base_url(), "abcdWXYZ", theme_folder.string());
    // Written after init, so init has fetched nothing yet.
    write_file_bytes(served / "abcdWXYZ.json", R"({"0000002a": 3})");
    EXPECT_TRUE(c.download_manifest());
    EXPECT_EQ(requests(), std::vector<std::string>{"/abcdWXYZ.json"});
    EXPECT_EQ(c.get_server_version_of_theme(42), 3);
}

struct queue_case {
    const char* name;
    // The versions the caller already has, by uid.
    version_map local;
    // The uids a pass must fetch; empty means no pass starts.
    std::vector<std::uint32_t> downloaded;
};

class web_client_queue_test : public web_client_test, public ::testing::WithParamInterface<queue_case> {};

// The manifest lists 42 at version 3 and 7 at version 1.
TEST_P(web_client_queue_test, QueuesOnlyListedThemesAboveTheLocalVersion)
{
    const queue_case& c = GetParam();
    write_manifest(R"({"0000002a": 3, "00000007": 1})");
    std::map<std::uint32_t, std::string> bytes{{42, serve_theme(42, 3)}, {7, serve_theme(7, 1)}};
    auto& web = make_client();

    // Returns true when the manifest is taken, even when it queues nothing.
    ASSERT_TRUE(web.schedule_theme_download(c.local, true, probe.routine()));

    if (c.downloaded.empty()) {
        // With nothing queued, no pass runs and progress stays at -1.
        EXPECT_FALSE(web.are_themes_downloading());
        EXPECT_EQ(web.get_download_themes_percentage(), -1.0f);
        // Nothing was queued: there is nothing a pass could start with.
        EXPECT_FALSE(web.start_download_themes(probe.routine()));
    } else {
        ASSERT_TRUE(wait_until([&] { return probe.calls() == 1; }));
        finish_pass();
    }
    // Also harmless when no thread was started.
    web.wait_for_download();
    EXPECT_EQ(probe.calls(), c.downloaded.empty() ? 0 : 1);

    std::vector<std::string> expected_requests;
    for (std::uint32_t uid : c.downloaded) {
        EXPECT_EQ(read_file_bytes(installed(uid)), bytes[uid]) << uid;
        // The request path is the theme URL without the base.
        expected_requests.push_back(web.constructThemeURL(uid).substr(base_url().size()));
    }
    std::vector<std::string> seen = theme_requests();
    // Sorted, because the test does not depend on the order in which queued uids are fetched.
    std::sort(seen.begin(), seen.end());
    std::sort(expected_requests.begin(), expected_requests.end());
    EXPECT_EQ(seen, expected_requests);
    EXPECT_TRUE(temporaries().empty());
    // ".hdx~" files do not end with ".hdx", so this counts installed themes only.
    EXPECT_EQ(files_ending_with(".hdx").size(), c.downloaded.size());
}

INSTANTIATE_TEST_SUITE_P(
    cases, web_client_queue_test,
    ::testing::Values(queue_case{"OlderLocalVersion", {{42, 2}, {7, 1}}, {42}},
                      queue_case{"EqualVersions", {{42, 3}, {7, 1}}, {}},
                      queue_case{"NewerLocalVersions", {{42, 4}, {7, 5}}, {}},
                      queue_case{"MissingFromTheCollection", {{7, 1}}, {42}},
                      queue_case{"UnlistedLocalUid", {{42, 3}, {7, 1}, {99, -5}}, {}},
                      queue_case{"NothingLocal", {}, {42, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(web_client_test, InstallsTheDownloadOverAnOlderThemeAndAStaleTemporaryFile)
{
    write_manifest(R"({"0000002a": 3})");
    const std::string fresh = serve_theme(42, 3);
    write_file_bytes(installed(42), theme_container_bytes(42, 2));
    // The older installed theme has a file time of its own, which the install has to replace.
    set_file_time(installed(42), manifest_time);
    // A stale temporary of 5000 bytes at the path the transfer uses must not end up in the
    // installed file.
    write_file_bytes(temporary(42), std::string(5000, 'x'));
    auto& c = make_client();

    ASSERT_TRUE(c.schedule_theme_download({{42, 2}}, true, probe.routine()));
    ASSERT_TRUE(wait_until([&] { return probe.calls() == 1; }));
    finish_pass();

    EXPECT_EQ(read_file_bytes(installed(42)), fresh);
    // The temporary is gone after the install.
    EXPECT_FALSE(fs::exists(temporary(42)));
    tintset_v1 theme;
    // The installed file loads as uid 42 at version 3, not just as the same bytes.
    ASSERT_TRUE(tintset_file_serializer_v1::read_theme_from_file(theme, installed(42).string()));
    EXPECT_EQ(theme.get_uuid(), 42u);
    EXPECT_EQ(theme.get_version(), 3u);
    EXPECT_EQ(c.get_server_version_of_theme(42), 3);
    // A uid the manifest does not list has server version 0.
    EXPECT_EQ(c.get_server_version_of_theme(43), 0);
}

// What stands at a path, for comparing before and after.
std::string what_is_at(const fs::path& path)
{
    // symlink_status does not follow a link, so a link is reported as a link even when it points
    // at a folder.
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status))
        return "link to " + fs::read_symlink(path).string();
    if (fs::is_directory(status))
        return "folder";
    if (fs::is_fifo(status))
        return "fifo";
    // Includes the content, so a changed file compares unequal.
    if (fs::is_regular_file(status))
        return "file " + read_file_bytes(path);
    return "nothing";
}

// Makes file writes beyond `bytes` fail with "File too large", as a full
// disk would, for the life of the object (the whole test process).
class file_size_cap {
public:
    explicit file_size_cap(rlim_t bytes)
    {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit capped{bytes, saved.rlim_max};
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise it
        // back.
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~file_size_cap()
    {
        // Restored before the signal goes back to its default, so no write in between can be
        // killed.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit saved{};
};

struct failed_theme_case {
    const char* name;
    // Whether uid 42's newer container exists on the server.
    bool served;
    // Puts something in place of the installed file of uid 42, or null.
    void (*arrange)(const fs::path& installed);
    // The line reported for uid 42, given its installed path.
    std::string (*reported)(const fs::path& installed);
    // Writes larger than this fail, 0 for none.
    rlim_t file_size_limit = 0;
};

class web_client_failed_theme_test : public web_client_test,
                                     public ::testing::WithParamInterface<failed_theme_case> {};

TEST_P(web_client_failed_theme_test, KeepsTheInstalledFileAndThePassGoesOn)
{
    const failed_theme_case& f = GetParam();
    // Uid 43 is listed too and must still be installed after 42 fails.
    write_manifest(R"({"0000002a": 3, "0000002b": 1})");
    if (f.served)
        serve_theme(42, 3, 4);
    write_file_bytes(installed(42), theme_container_bytes(42, 2));
    if (f.arrange)
        f.arrange(installed(42));
    // A snapshot taken after arrange, to show the failed transfer left the path as it was.
    const std::string before = what_is_at(installed(42));
    // A theme of two anchors (about 1.2 MB): it fits below the file size
    // limit of the full-disk case, uid 42's theme of four (about 2 MB) does not.
    const std::string other = serve_theme(43, 1);
    auto& c = make_client();

    bool completed = false;
    std::string errors;
    {
        // The cap lives only in this block, so it is lifted before the checks read files.
        std::optional<file_size_cap> cap;
        if (f.file_size_limit)
            cap.emplace(f.file_size_limit);
        ::testing::internal::CaptureStderr();
        // The routine records the progress at the moment it runs.
        const bool scheduled = c.schedule_theme_download({{42, 2}}, true, probe.routine([&](completion_probe::call& call) {
            call.percentage = c.get_download_themes_percentage();
        }));
        // A failed schedule is not waited for.
        completed = scheduled && wait_until([&] { return probe.calls() == 1; });
        if (completed)
            finish_pass();
        errors = ::testing::internal::GetCapturedStderr();
    }
    ASSERT_TRUE(completed) << errors;

    // Whatever stood at uid 42's path, file, folder or fifo, is unchanged.
    EXPECT_EQ(what_is_at(installed(42)), before);
    EXPECT_TRUE(temporaries().empty());
    EXPECT_EQ(read_file_bytes(installed(43)), other);
    // The failed file still counts as done, so the pass ends at 100 percent.
    EXPECT_EQ(probe.last_call().percentage, 100.0f);
    EXPECT_THAT(errors, HasSubstr(f.reported(installed(42))));
}

std::string transfer_failure(CURLcode code)
{
    // The first of the lines a failed transfer writes.
    return std::string("curl_easy_perform() failed: ") + curl_easy_strerror(code) + "\n";
}

std::string cannot_write(const fs::path& installed, const std::string& reason)
{
    // The line written when the installed path cannot be opened for writing.
    return "Failed to open file for writing: " + installed.string() + ": " + reason + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    cases, web_client_failed_theme_test,
    ::testing::Values(
        failed_theme_case{"MissingOnTheServer", false, nullptr,
                          [](const fs::path&) { return transfer_failure(CURLE_HTTP_RETURNED_ERROR); }},
        failed_theme_case{"InstalledNameIsAFolder", true,
                          [](const fs::path& installed) {
                              fs::remove(installed);
                              // The folder is given content, so it is not empty.
                              fs::create_directories(installed / "inside");
                          },
                          [](const fs::path& installed) { return cannot_write(installed, "is a folder"); }},
        // A FIFO without a reader would hold the thread on an open for writing.
        failed_theme_case{"InstalledNameIsAFifo", true,
                          [](const fs::path& installed) {
                              fs::remove(installed);
                              // A fifo in place of the installed file, with no reader on the other
                              // end.
                              ASSERT_EQ(mkfifo(installed.c_str(), 0600), 0);
                          },
                          [](const fs::path& installed) {
                              return cannot_write(installed, "is not a regular file");
                          }},
        // Every write past 1.5 MB fails as on a full disk.
        failed_theme_case{"DiskFull", true, nullptr,
                          [](const fs::path&) { return transfer_failure(CURLE_WRITE_ERROR); }, 1500000}),
    [](const auto& info) { return std::string(info.param.name); });

struct failure_line_case {
    const char* name;
    // The manifest is served, the theme is served, the server mode.
    bool manifest;
    // Whether uid 42's container is served.
    bool theme;
    // The server mode for the manifest; theme files always come through "plain".
    const char* mode;
    // The transfer that fails, given the client: its URL.
    std::string (*failed_url)(huedial_web_client_v1& client, const std::string& base);
    // The HTTP status the failure line must name.
    long status;
};

class web_client_failure_line_test : public web_client_test,
                                     public ::testing::WithParamInterface<failure_line_case> {};

// libcurl's words alone ("HTTP response code said error") name neither the
// file nor the answer: a second line names both.
TEST_P(web_client_failure_line_test, FailedTransferNamesItsUrlAndHttpStatus)
{
    const failure_line_case& f = GetParam();
    if (f.manifest)
        write_manifest(R"({"0000002a": 3})");
    if (f.theme)
        serve_theme(42, 3);
    // Theme files come through "plain", the manifest through the case's mode.
    auto& c = make_client("plain", f.mode);
    ::testing::internal::CaptureStderr();
    // An empty local map queues every listed uid.
    const bool scheduled = c.schedule_theme_download({}, true, probe.routine());
    // When the manifest fails, scheduling fails and there is nothing to wait for.
    const bool completed = !scheduled || wait_until([&] { return probe.calls() == 1; });
    if (scheduled && completed)
        finish_pass();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(completed) << errors;
    EXPECT_THAT(errors, HasSubstr(transfer_failure_lines(CURLE_HTTP_RETURNED_ERROR,
                                                         f.failed_url(c, base_url(f.mode)), f.status)));
}

INSTANTIATE_TEST_SUITE_P(
    cases, web_client_failure_line_test,
    ::testing::Values(
        failure_line_case{"ManifestMissing", false, false, "plain",
                          [](huedial_web_client_v1&, const std::string& base) { return base + "/manifest.json"; }, 404},
        failure_line_case{"ManifestServerError", true, false, "failing",
                          [](huedial_web_client_v1&, const std::string& base) { return base + "/manifest.json"; }, 500},
        failure_line_case{"ThemeMissing", true, false, "plain",
                          [](huedial_web_client_v1& client, const std::string&) {
                              return client.constructThemeURL(42);
                          },
                          404}),
    [](const auto& info) { return std::string(info.param.name); });

struct manifest_time_case {
    // The case's name, used as the test's name.
    const char* name;
    // The server mode for both manifest transfers.
    const char* mode;
    // The second manifest's file time.
    std::int64_t second_time;
    // Whether the second manifest replaces the first one's versions.
    bool parsed_again;
};

class web_client_manifest_time_test : public web_client_test,
                                      public ::testing::WithParamInterface<manifest_time_case> {};

TEST_P(web_client_manifest_time_test, ParsesTheManifestOnlyWhenItsFileTimeIsNewerOrMissing)
{
    const manifest_time_case& c = GetParam();
    auto& web = make_client(c.mode);
    write_manifest(R"({"0000002a": 3})");
    // The first manifest sets the client's known time to manifest_time.
    set_file_time(served / "manifest.json", manifest_time);
    ASSERT_TRUE(web.download_manifest());
    ASSERT_EQ(web.get_server_version_of_theme(42), 3);

    write_manifest(R"({"0000002a": 4})");
    // The content changes to version 4 in every case. Only the time decides whether the client
    // sees the change.
    set_file_time(served / "manifest.json", c.second_time);
    ::testing::internal::CaptureStdout();
    bool taken = web.download_manifest();
    std::string output = ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(taken);
    EXPECT_EQ(web.get_server_version_of_theme(42), c.parsed_again ? 4 : 3);
    // A manifest the client does not take again prints this line on stdout, and download_manifest
    // still returns true.
    EXPECT_EQ(output, c.parsed_again ? "" : "No new manifest to download.\n");
}

INSTANTIATE_TEST_SUITE_P(
    cases, web_client_manifest_time_test,
    ::testing::Values(manifest_time_case{"SameTime", "plain", manifest_time, false},
                      manifest_time_case{"OlderTime", "plain", manifest_time - 60, false},
                      manifest_time_case{"NewerTime", "plain", manifest_time + 60, true},
                      manifest_time_case{"NoFileTime", "nolm", manifest_time, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(web_client_test, FirstManifestWithFileTimeZeroIsNotTakenOver)
{
    write_manifest(R"({"0000002a": 3})");
    // A manifest whose file time is 0 is not taken, even by a client that has taken no manifest
    // before.
    set_file_time(served / "manifest.json", 0);
    serve_theme(42, 3);
    auto& c = make_client();

    ::testing::internal::CaptureStdout();
    bool scheduled = c.schedule_theme_download({}, true, probe.routine());
    std::string output = ::testing::internal::GetCapturedStdout();

    // Scheduling reports success although nothing was parsed or queued.
    EXPECT_TRUE(scheduled);
    EXPECT_EQ(output, "No new manifest to download.\n");
    EXPECT_EQ(c.get_server_version_of_theme(42), 0);
    EXPECT_FALSE(c.are_themes_downloading());
    EXPECT_TRUE(theme_requests().empty());
}

// Deep enough to overflow the stack of a recursive parser.
const std::string deeply_nested_manifest = std::string(200000, '[') + std::string(200000, ']');

struct bad_manifest {
    std::string text;
    // What the refusal says after the manifest's URL.
    std::string reason;
};

// gtest prints parameters through PrintTo. Printing only the first 40 characters keeps the
// 400000-byte nested case from flooding the output.
void PrintTo(const bad_manifest& manifest, std::ostream* out)
{
    *out << manifest.text.substr(0, 40);
}

class web_client_bad_manifest_test : public web_client_test, public ::testing::WithParamInterface<bad_manifest> {};

TEST_P(web_client_bad_manifest_test, IsRefusedWithItsUrlAndReasonAndChangesNothing)
{
    auto& c = make_client();
    write_manifest(R"({"0000002a": 3})");
    set_file_time(served / "manifest.json", manifest_time);
    // A good manifest first, so a later refusal can be shown to change nothing.
    ASSERT_TRUE(c.download_manifest());

    write_manifest(GetParam().text);
    // The time is newer, so the bad text is actually parsed rather than skipped as unchanged.
    set_file_time(served / "manifest.json", manifest_time + 60);
    ::testing::internal::CaptureStderr();
    bool taken = c.download_manifest();
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(taken);
    EXPECT_EQ(errors, "JSON parsing error.\nThe manifest " + base_url() + "/manifest.json is refused: " +
                          GetParam().reason + ".\n");
    // The versions of the first manifest stay in place.
    EXPECT_EQ(c.get_server_version_of_theme(42), 3);

    // The refused manifest did not move the manifest time either.
    write_manifest(R"({"0000002a": 5})");
    // The same time as the refused manifest. It is still parsed, so the refused one did not record
    // its time.
    set_file_time(served / "manifest.json", manifest_time + 60);
    EXPECT_TRUE(c.download_manifest());
    EXPECT_EQ(c.get_server_version_of_theme(42), 5);
}

// The reason given when the JSON is valid but its root is not an object.
const std::string not_an_object = "it is no JSON object of theme versions";

INSTANTIATE_TEST_SUITE_P(
    cases, web_client_bad_manifest_test,
    ::testing::Values(
        bad_manifest{"", "it is no JSON text: The document is empty. (at byte 0)"},
        bad_manifest{"not json", "it is no JSON text: Invalid value. (at byte 1)"},
        bad_manifest{R"({"0000002a": 3, "0000)",
                     "it is no JSON text: Missing a closing quotation mark in string. (at byte 21)"},
        bad_manifest{R"({"0000002a": 3)", "it is no JSON text: Missing a comma or '}' after an object member. "
                                          "(at byte 14)"},
        bad_manifest{"[1, 2]", not_an_object}, bad_manifest{"3", not_an_object},
        bad_manifest{R"({"0000002a": "3"})", R"(the version of "0000002a" is the text "3", not a number)"},
        bad_manifest{R"({"0000002a": 3.0})", R"(the version of "0000002a" is 3.0, not a whole number)"},
        bad_manifest{R"({"00000001": 1, "0000002a": 99999999999})",
                     R"(the version of "0000002a" is 99999999999, beyond the largest version 2147483647)"},
        bad_manifest{R"({"0000002a": null})", R"(the version of "0000002a" is null, not a number)"},
        bad_manifest{R"({"0000002a": 3,})",
                     "it is no JSON text: Missing a name for object member. (at byte 15)"},
        bad_manifest{R"({"0000002a": 3} {})",
                     "it is no JSON text: The document root must not be followed by other values. (at byte 16)"},
        bad_manifest{R"({"0000002a": 3} // note)",
                     "it is no JSON text: The document root must not be followed by other values. (at byte 16)"},
        bad_manifest{deeply_nested_manifest, not_an_object}));

TEST_F(web_client_test, UidZeroIsNeverQueued)
{
    // Besides uid 0, a key that is not hex, "readme", is included.
    write_manifest(R"({"00000000": 1, "readme": 2, "0000002a": 3})");
    const std::string bytes = serve_theme(42, 3);
    auto& c = make_client();

    // An empty local map would queue every listed uid that may be queued.
    ASSERT_TRUE(c.schedule_theme_download({}, true, probe.routine()));
    ASSERT_TRUE(wait_until([&] { return probe.calls() == 1; }));
    finish_pass();

    EXPECT_EQ(read_file_bytes(installed(42)), bytes);
    // Both "00000000" and "readme" end up under uid 0, the later value 2 winning, yet uid 0 is
    // never fetched.
    EXPECT_EQ(c.get_server_version_of_theme(0), 2);
    // Nothing is left in the queue to hold up later passes.
    EXPECT_FALSE(c.start_download_themes(probe.routine()));
}

TEST_F(web_client_test, LaterDuplicateUidOverwritesTheEarlierOne)
{
    auto& c = make_client();
    // "2a" is read as uid 42 as well. The later entry, version 7, replaces 3.
    write_manifest(R"({"0000002a": 3, "2a": 7, "00000001": 1})");
    ASSERT_TRUE(c.download_manifest());
    EXPECT_EQ(c.get_server_version_of_theme(42), 7);
    EXPECT_EQ(c.get_server_version_of_theme(1), 1);
}

class web_client_stop_test : public web_client_test, public ::testing::WithParamInterface<const char*> {
protected:
    // Stops the pass and returns how long stopping took.
    std::chrono::milliseconds stop_and_time()
    {
        // Stop is followed by the join, so the time covers the thread's end too.
        auto started = std::chrono::steady_clock::now();
        client->stop_download();
        client->wait_for_download();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    }
};

// "slow" trickles a byte every 200 ms; "silent" accepts and sends nothing.
TEST_P(web_client_stop_test, StopEndsTheTransferPromptlyAndKeepsTheRestQueued)
{
    // The two modes named in the comment above.
    const std::string mode = GetParam();
    write_manifest(R"({"0000002a": 3, "0000002b": 3, "0000002c": 3})");
    for (std::uint32_t uid : {42u, 43u, 44u})
        serve_theme(uid, 3);
    auto& c = make_client(mode);

    // All three uids are queued.
    ASSERT_TRUE(c.schedule_theme_download({}, true, probe.routine()));
    EXPECT_TRUE(c.are_themes_downloading());
    // Progress is 0 percent from the moment the pass starts.
    EXPECT_EQ(c.get_download_themes_percentage(), 0.0f);
    ASSERT_TRUE(wait_until([&] { return theme_requests().size() == 1; }));
    // A temporary can be checked for only in "slow" mode; "silent" sends no byte.
    if (mode == "slow") {
        // The transfer goes into a temporary file, not the installed one.
        ASSERT_TRUE(wait_until([&] { return temporaries().size() == 1; }));
        // Nothing is installed while the transfer runs.
        EXPECT_TRUE(files_ending_with(".hdx").empty());
    }
    // Lets the transfer run a while, so the stop comes in the middle of it.
    std::this_thread::sleep_for(300ms);

    EXPECT_LT(stop_and_time(), stop_limit);
    EXPECT_FALSE(c.are_themes_downloading());
    EXPECT_EQ(c.get_download_themes_percentage(), -1.0f);
    // Stopping removes the partial temporary.
    EXPECT_TRUE(temporaries().empty());
    EXPECT_TRUE(files_ending_with(".hdx").empty());

    // The two themes not reached are still queued: a new pass takes the next.
    ASSERT_TRUE(c.start_download_themes(probe.routine()));
    ASSERT_TRUE(wait_until([&] { return theme_requests().size() == 2; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(stop_and_time(), stop_limit);
    auto seen = theme_requests();
    // The second pass asks for a different uid than the first.
    EXPECT_NE(seen[0], seen[1]);

    // Waits past the completion delay, so a routine run late would be counted.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(probe.calls(), 0);
    // No third theme was asked for after the second stop.
    EXPECT_EQ(theme_requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(servers, web_client_stop_test, ::testing::Values("slow", "silent"));

TEST_F(web_client_test, DestroyingTheClientStopsASilentTransferPromptly)
{
    write_manifest(R"({"0000002a": 3})");
    serve_theme(42, 3);
    auto& c = make_client("silent");
    ASSERT_TRUE(c.schedule_theme_download({}, true, probe.routine()));
    ASSERT_TRUE(wait_until([&] { return theme_requests().size() == 1; }));

    auto started = std::chrono::steady_clock::now();
    // Destroying the client in the middle of a silent transfer must end it within stop_limit.
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, stop_limit);
    EXPECT_EQ(probe.calls(), 0);
}

TEST_F(web_client_test, CompletionRunsOnTheDownloadThreadAboutHalfASecondAfterTheLastFile)
{
    write_manifest(R"({"0000002a": 3})");
    serve_theme(42, 3);
    auto& c = make_client();
    // -1 before any pass has run.
    EXPECT_EQ(c.get_download_themes_percentage(), -1.0f);

    // The routine records the progress and running state as it finds them while it runs.
    ASSERT_TRUE(c.schedule_theme_download({}, true, probe.routine([&](completion_probe::call& call) {
        call.percentage = c.get_download_themes_percentage();
        call.downloading = c.are_themes_downloading();
    })));
    ASSERT_TRUE(wait_until([&] { return probe.calls() == 1; }));
    finish_pass();

    // The installed file was last written when the last file of the pass
    // was installed.
    auto installed_at = std::chrono::file_clock::to_sys(fs::last_write_time(installed(42)));
    auto call = probe.last_call();
    // The routine runs on the download thread, not the test's.
    EXPECT_NE(call.thread, std::this_thread::get_id());
    // Half a second after the install, less 50 ms of margin for clock rounding, and at most 5 s on
    // a loaded machine.
    EXPECT_GE(call.wall - installed_at, 450ms);
    EXPECT_LT(call.wall - installed_at, 5s);
    // The pass still counts as running while its routine runs.
    EXPECT_TRUE(call.downloading);
    EXPECT_EQ(call.percentage, 100.0f);
    EXPECT_EQ(probe.calls(), 1);
    // After the routine the pass ends and progress returns to -1.
    EXPECT_EQ(c.get_download_themes_percentage(), -1.0f);
}

TEST_F(web_client_test, AnErrorOfTheCompletionRoutineEndsThePassOnItsThreadAndLaterPassesStillRun)
{
    write_manifest(R"({"0000002a": 3})");
    set_file_time(served / "manifest.json", manifest_time);
    const std::string bytes = serve_theme(42, 3);
    auto& c = make_client();
    int throwing_calls = 0;
    // A plain callable, not the probe, so its exception is not caught by the probe.
    auto routine = [&] {
        ++throwing_calls;
        throw std::runtime_error("routine failed");
    };

    ::testing::internal::CaptureStderr();
    bool started = c.schedule_theme_download({}, true, routine);
    bool ended = wait_until([&] { return !c.are_themes_downloading(); });
    c.wait_for_download();
    std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);

    // The exception ends the pass on the download thread and is reported on stderr; it does not
    // reach the caller.
    EXPECT_THAT(errors, HasSubstr("Theme download ended: routine failed"));
    EXPECT_EQ(c.get_download_themes_percentage(), -1.0f);
    EXPECT_EQ(read_file_bytes(installed(42)), bytes);
    EXPECT_TRUE(temporaries().empty());
    // The routine ran once and was not retried.
    EXPECT_EQ(throwing_calls, 1);

    // Nothing is left queued; a new manifest starts the next pass.
    fs::remove(installed(42));
    // The failed pass left nothing queued, so there is nothing to restart.
    EXPECT_FALSE(c.start_download_themes(probe.routine()));
    // A newer manifest time makes the next schedule parse the manifest again and queue 42.
    set_file_time(served / "manifest.json", manifest_time + 60);
    ASSERT_TRUE(c.schedule_theme_download({}, true, probe.routine()));
    ASSERT_TRUE(wait_until([&] { return probe.calls() == 1; }));
    finish_pass();
    EXPECT_EQ(read_file_bytes(installed(42)), bytes);
}

TEST_F(web_client_test, StopDuringTheCompletionDelaySkipsTheRoutineAndReturnsPromptly)
{
    write_manifest(R"({"0000002a": 3})");
    const std::string bytes = serve_theme(42, 3);
    auto& c = make_client();

    ASSERT_TRUE(c.schedule_theme_download({}, true, probe.routine()));
    // The last file is in: the thread now waits out the delay before the routine.
    ASSERT_TRUE(wait_until([&] { return c.get_download_themes_percentage() == 100.0f; }));
    ASSERT_TRUE(c.are_themes_downloading());

    auto started = std::chrono::steady_clock::now();
    c.stop_download();
    c.wait_for_download();
    // Well under the half-second delay, so the stop does not wait the delay out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 400ms);
    EXPECT_FALSE(c.are_themes_downloading());
    // Long enough for a routine that was not skipped to have run.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(probe.calls(), 0);
    // The file installed before the stop stays.
    EXPECT_EQ(read_file_bytes(installed(42)), bytes);
}

struct folder_error_case {
    const char* name;
    // Makes what stands in the way below root and returns the download folder.
    fs::path (*arrange)(const fs::path& root);
    // What the line says after "cannot be ".
    std::string why;
};

class web_client_folder_error_test : public web_client_test,
                                     public ::testing::WithParamInterface<folder_error_case> {};

// A download folder that cannot be made or used starts no download and says
// why; nothing is thrown at the editor that asked.
TEST_P(web_client_folder_error_test, StartsNoDownloadAndSaysWhy)
{
    const folder_error_case& f = GetParam();
    const fs::path folder = f.arrange(root);
    write_manifest(R"({"0000002a": 3})");
    serve_theme(42, 3);
    // Built by hand, because the download folder is the case's own, not theme_folder.
    client = std::make_unique<huedial_web_client_v1>();
    client->init(base_url(), "ZobTxaLu", folder.string());
    client->set_manifest_url(base_url() + "/manifest.json");

    ::testing::internal::CaptureStderr();
    bool started = true;
    // Scheduling must not throw, only return false.
    EXPECT_NO_THROW(started = client->schedule_theme_download({}, true, probe.routine()));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
    // The message ends with the case's reason.
    EXPECT_THAT(said, HasSubstr("Theme downloads are not started: the theme folder " + folder.string() +
                                " cannot be " + f.why + ".\n"));
    EXPECT_FALSE(client->are_themes_downloading());
    EXPECT_TRUE(theme_requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    cases, web_client_folder_error_test,
    ::testing::Values(folder_error_case{"FolderBelowAFile",
                                        [](const fs::path& root) {
                                            write_file_bytes(root / "blocker", "x");
                                            // The folder would have to be made below a regular
                                            // file, so creating it fails with "not a directory".
                                            return root / "blocker" / "Huedial";
                                        },
                                        "made: " + std::make_error_code(std::errc::not_a_directory).message()},
                      folder_error_case{"FolderIsAFile",
                                        [](const fs::path& root) {
                                            write_file_bytes(root / "Huedial", "x");
                                            // The path exists but is a file.
                                            return root / "Huedial";
                                        },
                                        "used: it is not a folder"},
                      folder_error_case{"FolderBehindALinkLoop",
                                        [](const fs::path& root) {
                                            // root/loop is a link to "loop", which is itself, so
                                            // resolving any path below it fails.
                                            fs::create_symlink("loop", root / "loop");
                                            return root / "loop" / "Huedial";
                                        },
                                        "used: " +
                                            std::make_error_code(std::errc::too_many_symbolic_link_levels).message()}),
    [](const auto& info) { return std::string(info.param.name); });

// A theme folder this user may not list or may not write: no pass starts,
// one line says why in the system's words, and no theme is asked for. Root
// lists and writes such a folder all the same: as root, the test runs again
// as nobody.
TEST_F(web_client_test, AFolderThatCannotBeListedOrWrittenStartsNoDownloadAndSaysWhyOnce)
{
    // When the run was handed to nobody, this process checks nothing itself.
    if (huedial_test::ran_as_nobody_instead())
        return;
    write_manifest(R"({"0000002a": 3, "0000002b": 1})");
    serve_theme(42, 3);
    serve_theme(43, 1);
    // No rights at all; or list and enter but not write.
    const struct {
        const char* what;
        fs::perms mode;
    } cases[] = {
        {"no rights", fs::perms::none},
        {"read only", fs::perms::owner_read | fs::perms::owner_exec},
    };
    auto& web = make_client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before its rights are set, since the folder may not exist on the first case.
        fs::create_directories(theme_folder);
        fs::permissions(theme_folder, c.mode);
        ::testing::internal::CaptureStderr();
        bool started = true;
        EXPECT_NO_THROW(started = web.schedule_theme_download({}, true, probe.routine()));
        const bool downloading = web.are_themes_downloading();
        // Stopped and joined in case a pass started anyway, so it cannot leak into the next case.
        web.stop_download();
        web.wait_for_download();
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Rights come back before the checks, so a failing check does not leave the folder
        // unusable for the next case or the cleanup.
        fs::permissions(theme_folder, fs::perms::owner_all);
        EXPECT_FALSE(started);
        EXPECT_FALSE(downloading);
        // Exactly one line, giving the system's words for EACCES.
        EXPECT_EQ(said, "Theme downloads are not started: the theme folder " + theme_folder.string() +
                            " cannot be used: " + std::strerror(EACCES) + ".\n");
        EXPECT_TRUE(temporaries().empty());
    }
    // The refused starts asked for no theme at all.
    EXPECT_TRUE(theme_requests().empty());
    EXPECT_EQ(probe.calls(), 0);

    // In a usable folder, a theme file this user may not replace fails
    // alone, with the system's reason, and the pass goes on. The starts
    // refused before left nothing queued: each theme is fetched once.
    const std::string kept = theme_container_bytes(42, 2);
    write_file_bytes(installed(42), kept);
    // The folder is writable, but the installed file of 42 is read-only.
    fs::permissions(installed(42), fs::perms::owner_read);
    // What the server serves for uid 43, to compare with after the pass.
    const std::string fetched = read_file_bytes(served_theme_path(43));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // 42 at version 2 is older than the manifest's 3, and 43 is missing, so both are queued.
    const bool scheduled = web.schedule_theme_download({{42, 2}}, true, probe.routine());
    const bool completed = scheduled && wait_until([&] { return probe.calls() == 1; });
    if (completed)
        finish_pass();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(completed) << said;
    // The failure names the installed path and the system's reason.
    EXPECT_THAT(said, HasSubstr(cannot_write(installed(42), std::strerror(EACCES))));
    EXPECT_EQ(read_file_bytes(installed(42)), kept);
    EXPECT_EQ(read_file_bytes(installed(43)), fetched);
    // Uid 42 fails before its transfer, so only 43 is asked for, and only once over all the
    // starts.
    EXPECT_EQ(theme_requests(), std::vector<std::string>{"/00/00/002b.hdx"});
}

} // namespace
} // namespace vx1::test
