// What the user already has stays whole: a bad answer never replaces an
// installed theme, two processes fetching the same theme never mix their
// bytes, an error page is no manifest, and one pass takes only so much.
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/huedial_vault.h"
#include "store/huedial_web_client.h"
#include "tests/download/web_client_fixture.h"
#include "tests/support/wheel_png.h"
#include "theme/tintset_file_serializer.h"

extern char** environ;

namespace vx1::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using client_type = huedial_web_client_v1;

struct bad_answer_case {
    const char* name;
    const char* mode;
    // Serves something other than theme 42's container at its path, or null.
    std::string (*served_instead)();
    // The line reported, given the theme's URL.
    std::string (*reported)(const std::string& url);
};

class installed_theme_test : public web_client_test, public ::testing::WithParamInterface<bad_answer_case> {};

// A valid theme is installed; the server lists a newer version and answers
// badly. The installed bytes stay, nothing temporary is left, and the pass
// still completes.
TEST_P(installed_theme_test, BadAnswersKeepTheInstalledTheme)
{
    const bad_answer_case& b = GetParam();
    write_manifest(R"({"0000002a": 3})");
    if (b.served_instead)
        serve_bytes(42, b.served_instead());
    else
        serve_theme(42, 3);
    const std::string installed_bytes = theme_container_bytes(42, 2);
    write_file_bytes(installed(42), installed_bytes);
    auto& c = make_client(b.mode, "plain");

    ::testing::internal::CaptureStderr();
    const bool scheduled = c.schedule_theme_download({{42, 2}}, true, probe.routine());
    const bool completed = scheduled && wait_until([&] { return probe.calls() == 1; });
    if (completed)
        finish_pass();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(completed) << errors;

    EXPECT_EQ(read_file_bytes(installed(42)), installed_bytes);
    EXPECT_TRUE(temporaries().empty());
    EXPECT_THAT(errors, HasSubstr(b.reported(c.constructThemeURL(42))));
}

std::string not_theme_42(const std::string& url)
{
    return "Not a theme container of theme 0000002a: " + url + "\n";
}

// The line of a theme the client refuses to install, with the reason.
std::string not_installed(const std::string& url, const std::string& reason)
{
    return "Theme file " + url + " is not installed: " + reason + ".\n";
}

// Theme 42 at version 3, whole and self-consistent, with a wheel image that
// claims 2 GB in a few bytes: the editor would take that much to show it.
std::string theme_with_a_wheel_claiming_2_gib()
{
    tintset_v1 theme("Theme 42 v3", 3, 42);
    theme.add_anchor_lut(std::make_shared<tintset_v1::lut_type>(), 30.0f);
    theme.add_anchor_lut(std::make_shared<tintset_v1::lut_type>(), 70.0f);
    const std::string& wheel = huedial_test::wheel_png_claiming_2_gib;
    theme.set_background_data(std::vector<char>(wheel.begin(), wheel.end()));
    std::ostringstream out;
    tintset_file_serializer_v1::write_theme_to_stream(theme, out);
    return out.str();
}

std::string answered(long status, const std::string& url)
{
    return "The theme server answered " + std::to_string(status) + " instead of 200 for " + url + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    cases, installed_theme_test,
    ::testing::Values(
        // 200 without a length, closed half-way: only the container shows it.
        bad_answer_case{"CutShortWithoutALength", "short", nullptr, not_theme_42},
        bad_answer_case{"CutShortOfItsLength", "cut", nullptr,
                        [](const std::string&) {
                            return std::string("curl_easy_perform() failed: ") +
                                   curl_easy_strerror(CURLE_PARTIAL_FILE) + "\n";
                        }},
        // The body of the redirect is the very theme: the status alone refuses it.
        bad_answer_case{"RedirectWithTheThemeAsItsBody", "moved", nullptr,
                        [](const std::string& url) { return answered(302, url); }},
        bad_answer_case{"ErrorPageWithStatus200", "errorpage", nullptr, not_theme_42},
        bad_answer_case{"NoContent", "empty", nullptr, [](const std::string& url) { return answered(204, url); }},
        bad_answer_case{"ContainerOfAnotherTheme", "plain", [] { return theme_container_bytes(43, 3); },
                        not_theme_42},
        bad_answer_case{"NotAContainerAtAll", "plain", [] { return std::string(5000, 'x'); }, not_theme_42},
        // A server behind its manifest: installed, it would replace the
        // theme with an older one and be fetched again at every start.
        bad_answer_case{"OtherVersionThanTheManifestLists", "plain", [] { return theme_container_bytes(42, 2, 3); },
                        [](const std::string& url) {
                            return not_installed(url, "it holds version 2, the manifest lists 3");
                        }},
        // Containers that read, but of themes an import would refuse.
        bad_answer_case{"NoAnchors", "plain", [] { return theme_container_bytes(42, 3, 0); },
                        [](const std::string& url) {
                            return not_installed(url, "it is not self-consistent (it needs at least two anchor "
                                                      "LUTs at distinct angles)");
                        }},
        bad_answer_case{"MoreAnchorsThanAThemeKeeps", "plain", [] { return theme_container_bytes(42, 3, 11); },
                        [](const std::string& url) {
                            return not_installed(url, "it has 11 anchor LUTs, more than the 10 a theme can keep");
                        }},
        bad_answer_case{"WheelImageClaimingMoreThanItHolds", "plain", theme_with_a_wheel_claiming_2_gib,
                        [](const std::string& url) {
                            return not_installed(url,
                                                 "its wheel image is cut short or damaged (a chunk runs past its end)");
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

struct manifest_status_case {
    const char* name;
    const char* mode;
    // The status the server answers; 0 where libcurl itself fails the transfer.
    long status;
};

class manifest_status_test : public web_client_test, public ::testing::WithParamInterface<manifest_status_case> {};

// The answer's body is a valid manifest of other versions: only the status
// shows it is none.
TEST_P(manifest_status_test, AnswerOtherThan200IsRefusedLikeAFailedTransfer)
{
    const manifest_status_case& m = GetParam();
    auto& c = make_client("plain");
    write_manifest(R"({"0000002a": 3})");
    ASSERT_TRUE(c.download_manifest());

    const std::string url = base_url(m.mode) + "/manifest.json";
    c.set_manifest_url(url);
    write_manifest(R"({"0000002a": 9, "00000007": 1})");
    ::testing::internal::CaptureStderr();
    const bool taken = c.download_manifest();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(taken);
    EXPECT_EQ(errors, m.status ? answered(m.status, url) : transfer_failure_lines(CURLE_HTTP_RETURNED_ERROR, url, 500));
    EXPECT_EQ(c.get_server_version_of_theme(42), 3);
    EXPECT_EQ(c.get_server_version_of_theme(7), 0);
    // Nothing is queued from it either.
    EXPECT_FALSE(c.schedule_theme_download({}, true, probe.routine()));
    EXPECT_FALSE(c.are_themes_downloading());
}

INSTANTIATE_TEST_SUITE_P(cases, manifest_status_test,
                         ::testing::Values(manifest_status_case{"ServerError", "failing", 0},
                                           manifest_status_case{"Redirect", "moved", 302},
                                           manifest_status_case{"NoContent", "empty", 204}),
                         [](const auto& info) { return std::string(info.param.name); });

// The client's own file operations: a download installs only a whole
// container, and a rename replaces the target in one step or not at all.
TEST_F(web_client_test, DownloadThemeAndRenameFileReplaceOnlyWhole)
{
    const std::string fresh = serve_theme(42, 3);
    auto& c = make_client();
    fs::create_directories(theme_folder);
    const fs::path target = theme_folder / "target.hdx";
    write_file_bytes(target, "old");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(c.download_theme(base_url("errorpage") + "/00/00/002a.hdx", target.string()));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file_bytes(target), "old");
    EXPECT_TRUE(c.download_theme(base_url() + "/00/00/002a.hdx", target.string()));
    EXPECT_EQ(read_file_bytes(target), fresh);
    EXPECT_TRUE(temporaries().empty());

    write_file_bytes(theme_folder / "from", "new");
    EXPECT_FALSE(c.rename_file((theme_folder / "missing").string(), target.string()));
    EXPECT_EQ(read_file_bytes(target), fresh);
    EXPECT_TRUE(c.rename_file((theme_folder / "from").string(), target.string()));
    EXPECT_EQ(read_file_bytes(target), "new");
    EXPECT_FALSE(fs::exists(theme_folder / "from"));
}

pid_t start_fetch(const std::string& base_url, const fs::path& folder)
{
    std::string program = HUEDIAL_THEME_FETCH;
    std::string url = base_url;
    std::string folder_text = folder.string();
    std::vector<char*> argv{program.data(), url.data(), folder_text.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Each process reports its transfers; the test does not need to see them.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The exit status, or -1 while the process runs.
int exit_status(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two hosts with an open editor each (two real processes) fetch the same
// theme into the one shared folder, the second starting while the first is
// half-way. Whenever the installed file is looked at it is the whole old
// version or the whole new one, and in the end the new one.
TEST_F(web_client_test, TwoProcessesFetchingOneThemeInstallItWhole)
{
    write_manifest(R"({"0000002a": 3})");
    // About 2.8 MB, sent 64 KiB every 20 ms: close to a second per transfer.
    const std::string fresh = serve_theme(42, 3, 6);
    const std::string old = theme_container_bytes(42, 2, 6);
    write_file_bytes(installed(42), old);

    const pid_t first = start_fetch(base_url("paced"), theme_folder);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(wait_until([&] { return theme_requests().size() == 1; }));
    std::this_thread::sleep_for(200ms);
    const pid_t second = start_fetch(base_url("paced"), theme_folder);
    ASSERT_GT(second, 0);

    std::set<std::string> seen;
    int first_status = -1, second_status = -1;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while ((first_status < 0 || second_status < 0) && std::chrono::steady_clock::now() < deadline) {
        const std::string now = read_file_bytes(installed(42));
        seen.insert(now == old ? "old" : now == fresh ? "new" : "mixed, " + std::to_string(now.size()) + " bytes");
        if (first_status < 0)
            first_status = exit_status(first);
        if (second_status < 0)
            second_status = exit_status(second);
        std::this_thread::sleep_for(2ms);
    }
    for (pid_t pid : {first, second}) {
        if (exit_status(pid) < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    EXPECT_EQ(first_status, 0);
    EXPECT_EQ(second_status, 0);
    EXPECT_EQ(theme_requests().size(), 2u);
    EXPECT_EQ(seen, (std::set<std::string>{"old", "new"}));
    EXPECT_EQ(read_file_bytes(installed(42)), fresh);
    EXPECT_TRUE(temporaries().empty());
}

// Ends a child process that a failed assertion left running.
struct child_guard {
    pid_t pid;
    ~child_guard()
    {
        if (pid > 0 && exit_status(pid) < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// APPDATA for the theme store while it lives.
class scoped_app_data {
public:
    explicit scoped_app_data(const fs::path& folder)
    {
        if (const char* value = std::getenv("APPDATA"))
            saved = value;
        setenv("APPDATA", folder.c_str(), 1);
    }
    ~scoped_app_data()
    {
        if (saved)
            setenv("APPDATA", saved->c_str(), 1);
        else
            unsetenv("APPDATA");
    }

private:
    std::optional<std::string> saved;
};

// A host killed in the middle of a download leaves its temporary file; the
// next start removes it, while a second host's download in progress keeps
// its own and installs it whole.
TEST_F(web_client_test, StartRemovesWhatAKilledDownloadLeftAndSparesALiveOne)
{
    const scoped_app_data app_data_folder(app_data);
    const fs::path folder = huedial_vault::get_huedial_appdata_folder_path();
    fs::create_directories(folder);
    auto temporaries_in_folder = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(".theme_0000002a.hdx."))
                found.push_back(entry.path());
        return found;
    };
    write_manifest(R"({"0000002a": 3})");
    const std::string fresh = serve_theme(42, 3);

    // Each download waits after its first bytes until the server is released.
    const pid_t killed = start_fetch(base_url("held"), folder);
    ASSERT_GT(killed, 0);
    child_guard killed_guard{killed};
    // The temporary file is made before the request goes out: the kill waits
    // for both, or the live download below would be the server's only one.
    ASSERT_TRUE(wait_until([&] { return temporaries_in_folder().size() == 1 && theme_requests().size() == 1; }));
    const fs::path left = temporaries_in_folder().front();
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    killed_guard.pid = -1;

    const pid_t live = start_fetch(base_url("held"), folder);
    ASSERT_GT(live, 0);
    child_guard live_guard{live};
    ASSERT_TRUE(wait_until([&] { return temporaries_in_folder().size() == 2 && theme_requests().size() == 2; }));
    fs::path in_progress;
    for (const fs::path& path : temporaries_in_folder())
        if (path != left)
            in_progress = path;

    // The next start: a host attaches the effect to the theme folder.
    ::testing::internal::CaptureStderr();
    huedial_vault().fill_theme_collection_from_appdata();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors, HasSubstr(": removed 1 temporary file(s) of interrupted downloads or imports.\n"));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(in_progress));

    // However long the next start took, the live download is still running
    // and waits for the release: twice the client's stall limit here.
    std::this_thread::sleep_for(2 * client_type::low_speed_time);
    write_file_bytes(served / "release", "");
    int status = -1;
    ASSERT_TRUE(wait_until([&] { return (status = exit_status(live)) >= 0; }, 30s));
    live_guard.pid = -1;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(read_file_bytes(folder / "theme_0000002a.hdx") == fresh) << "the live download is installed whole";
    EXPECT_TRUE(temporaries_in_folder().empty());
}

TEST_F(web_client_test, OnePassTakesAtMostItsCountOfThemesAndTheRestComesNext)
{
    // Themes without tables keep the transfer small.
    std::string manifest = "{";
    const std::uint32_t listed = client_type::max_themes_per_pass + 1;
    for (std::uint32_t uid = 1; uid <= listed; ++uid) {
        manifest += (uid > 1 ? ", \"" : "\"") +
                    tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, nullptr) + "\": 1";
        serve_theme(uid, 1);
    }
    write_manifest(manifest + "}");
    set_file_time(served / "manifest.json", 1'700'000'000);
    auto& c = make_client();

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(c.schedule_theme_download({}, true, probe.routine()));
    // Thirty-two downloads, each read back whole: under a sanitizer on a
    // loaded machine they take tens of seconds. The wait ends when they do.
    const bool completed = wait_until([&] { return probe.calls() == 1; }, 180s);
    if (completed)
        finish_pass();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(completed);
    EXPECT_EQ(errors, "Theme download: the server has 33 newer themes; one pass takes at most 32, the rest waits "
                      "for a later pass.\n");
    EXPECT_EQ(files_ending_with(".hdx").size(), client_type::max_themes_per_pass);
    EXPECT_EQ(theme_requests().size(), client_type::max_themes_per_pass);

    // The next pass (the editor opened again) takes the one left, once.
    client_type::version_map local;
    for (std::uint32_t uid = 1; uid <= listed; ++uid)
        if (fs::exists(installed(uid)))
            local[uid] = 1;
    set_file_time(served / "manifest.json", 1'700'000'060);
    ASSERT_TRUE(c.schedule_theme_download(local, true, probe.routine()));
    ASSERT_TRUE(wait_until([&] { return probe.calls() == 2; }));
    finish_pass();
    EXPECT_EQ(files_ending_with(".hdx").size(), listed);
    EXPECT_EQ(theme_requests().size(), listed);
}

// A container of the uid whose wheel image (zeros, a hole in the served
// file) brings it to about `mebibytes` MiB.
void serve_large_theme(const fs::path& path, std::uint32_t uid, std::uint32_t mebibytes)
{
    tintset_v1 theme("Large", 1, uid);
    theme.add_anchor_lut(std::make_shared<tintset_v1::lut_type>(), 30.0f);
    theme.add_anchor_lut(std::make_shared<tintset_v1::lut_type>(), 70.0f);
    std::ostringstream head;
    tintset_file_serializer_v1::write_theme_to_stream(theme, head);
    std::string bytes = head.str();
    // The background length sits after magic, format, version and uid.
    const std::uint32_t background = mebibytes << 20;
    for (int i = 0; i < 4; ++i)
        bytes[16 + i] = static_cast<char>((background >> (8 * i)) & 0xff);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), 20);
    // A whole wheel image, the rest of the background left as a hole.
    out.write(huedial_test::wheel_png.data(), static_cast<std::streamsize>(huedial_test::wheel_png.size()));
    out.seekp(std::streamoff(20) + background);
    out.write(bytes.data() + 20, static_cast<std::streamsize>(bytes.size() - 20));
}

TEST_F(web_client_test, OnePassTakesAtMostItsBytesAndTheRestComesNext)
{
    // Three themes of 50 MiB: two fit the pass, the third is refused by its
    // announced length before a byte of it is written.
    static_assert(client_type::max_bytes_per_pass == std::uint64_t{128} << 20);
    write_manifest(R"({"00000001": 1, "00000002": 1, "00000003": 1})");
    set_file_time(served / "manifest.json", 1'700'000'000);
    for (std::uint32_t uid = 1; uid <= 3; ++uid)
        serve_large_theme(served_theme_path(uid), uid, 50);
    auto& c = make_client();

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(c.schedule_theme_download({}, true, probe.routine()));
    const bool completed = wait_until([&] { return probe.calls() == 1; }, 60s);
    if (completed)
        finish_pass();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(completed);
    EXPECT_THAT(errors, HasSubstr("Theme download: one pass takes at most 128 MiB; the rest waits for a later pass.\n"));
    EXPECT_EQ(files_ending_with(".hdx").size(), 2u);
    EXPECT_TRUE(temporaries().empty());

    client_type::version_map local;
    for (std::uint32_t uid = 1; uid <= 3; ++uid)
        if (fs::exists(installed(uid)))
            local[uid] = 1;
    set_file_time(served / "manifest.json", 1'700'000'060);
    ASSERT_TRUE(c.schedule_theme_download(local, true, probe.routine()));
    ASSERT_TRUE(wait_until([&] { return probe.calls() == 2; }, 60s));
    finish_pass();
    EXPECT_EQ(files_ending_with(".hdx").size(), 3u);
}

} // namespace
} // namespace vx1::test
