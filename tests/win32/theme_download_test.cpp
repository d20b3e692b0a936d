// Theme downloads on Windows through the libcurl the modules link (built
// from Debian's curl source, TLS by Schannel), against the theme server on
// 127.0.0.1 that ctest starts for this program:
// - libcurl speaks HTTP and HTTPS and nothing else;
// - the real Huedial.aex in the simulated After Effects (huedial-aehost)
//   downloads the manifest and a theme, and the theme is in the effect's
//   collection: its editor shows the theme's wheel, the saved project
//   carries it;
// - the downloads end before a module can be unloaded: at the effect's
//   global setdown, also while a transfer runs, and as a filter run's editor
//   closes, which leaves no socket open.
#include "child_process.h"
#include "editor_window_finder.h"
#include "hosts/pshost/ps_host.h"
#include "framework/files/file_path.h"
#include "tests/support/folder_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "theme_server_files.h"

#include <curl/curl.h>

#include <winsock2.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using huedial_test::scoped_env;
using huedial_test::temp_folder;

// Generous for a loaded two-core machine; each wait ends once its condition holds.
constexpr auto window_timeout = std::chrono::seconds(90);
constexpr unsigned download_timeout_ms = 90000;
constexpr DWORD exit_timeout_ms = 90000;
constexpr COLORREF downloaded_wheel = RGB(255, 0, 255);

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path theme_folder_in(const fs::path& app_data)
{
    return app_data / "Vexmora" / "Huedial";
}

bool requested(const std::string& path)
{
    const std::vector<std::string> requests = win32_test::theme_server_requests();
    return std::find(requests.begin(), requests.end(), path) != requests.end();
}

std::size_t write_to_string(char* data, std::size_t size, std::size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

TEST(CurlOnWindows, SpeaksHttpAndHttpsOverSchannelAndNothingElse)
{
    const std::string server = win32_test::theme_server_url();
    ASSERT_FALSE(server.empty()) << "the theme server runs (ctest starts it)";
    win32_test::serve_file("protocols/probe.txt", "served");

    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    std::set<std::string> protocols;
    for (const char* const* p = info->protocols; *p; ++p)
        protocols.insert(*p);
    EXPECT_EQ(protocols, (std::set<std::string>{"http", "https"}));
    ASSERT_NE(info->ssl_version, nullptr);
    EXPECT_NE(std::string(info->ssl_version).find("Schannel"), std::string::npos) << info->ssl_version;

    const std::string host = server.substr(std::string("http://").size());
    const struct {
        std::string url;
        CURLcode expected;
    } cases[] = {
        {server + "/protocols/probe.txt", CURLE_OK},
        // Schannel starts a handshake, which a plain HTTP server cannot answer.
        {"https://" + host + "/protocols/probe.txt", CURLE_SSL_CONNECT_ERROR},
        {"ftp://" + host + "/protocols/probe.txt", CURLE_UNSUPPORTED_PROTOCOL},
        {"file:///C:/windows/win.ini", CURLE_UNSUPPORTED_PROTOCOL},
        {"ldap://" + host + "/", CURLE_UNSUPPORTED_PROTOCOL},
        {"smb://" + host + "/share/probe.txt", CURLE_UNSUPPORTED_PROTOCOL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        CURL* handle = curl_easy_init();
        ASSERT_NE(handle, nullptr);
        std::string body;
        curl_easy_setopt(handle, CURLOPT_URL, c.url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_to_string);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 20000L);
        const CURLcode got = curl_easy_perform(handle);
        curl_easy_cleanup(handle);
        EXPECT_EQ(got, c.expected) << curl_easy_strerror(got);
        if (c.expected == CURLE_OK)
            EXPECT_EQ(body, "served");
    }
}

// The effect in huedial-aehost opens its editor with the application-data
// folder at app_data, and the theme that the server lists arrives.
void download_in_aehost(const fs::path& app_data)
{
    const std::string server = win32_test::theme_server_url();
    ASSERT_FALSE(server.empty()) << "the theme server runs (ctest starts it)";
    // A newer version of the built-in theme, with a wheel of one colour.
    const std::uint32_t version = win32_test::builtin_theme_version() + 1;
    const std::string served =
        win32_test::theme_container(1, version, "Downloaded over HTTP", GetRValue(downloaded_wheel),
                                    GetGValue(downloaded_wheel), GetBValue(downloaded_wheel));
    ASSERT_FALSE(served.empty());
    win32_test::serve_file("aehost/manifest.json", "{\"00000001\": " + std::to_string(version) + "}");
    win32_test::serve_file("aehost/" + win32_test::theme_path(1), served);

    const scoped_env appdata_variable("APPDATA", vx1::path_to_utf8(app_data));
    const scoped_env server_variable("HUEDIAL_THEME_SERVER_URL", server + "/aehost");
    const std::string project = vx1::path_to_utf8(app_data / "look.hdap");
    const std::string log = vx1::path_to_utf8(app_data / "aehost.log");
    win32_test::child_process child(WIN32_AEHOST_TOOL,
                                    {"--module", WIN32_AEX_MODULE, "save", project, "--gui",
                                     std::string(WIN32_TOOL_OUTPUT_DIR) + "/chart.png"},
                                    log);
    ASSERT_TRUE(child.started());
    HWND frame = nullptr;
    std::string seen;
    const HWND editor = win32_test::drawn_editor_of(child.id(), frame, seen, window_timeout);
    ASSERT_NE(editor, nullptr) << "the editor's window, drawn; seen: " << seen << "\n" << file_text(app_data / "aehost.log");

    // Once the theme is in the collection the editor selects the newer
    // version of its current theme and shows its wheel.
    const bool shown = win32_test::wait_for(
        [frame] {
            const std::set<COLORREF> colours = win32_test::wheel_row_colours(frame);
            return colours.count(downloaded_wheel) && colours.size() < 12;
        },
        download_timeout_ms);
    ASSERT_TRUE(::PostMessageW(editor, WM_CLOSE, 0, 0));
    ASSERT_EQ(child.wait(exit_timeout_ms), 0) << file_text(app_data / "aehost.log");
    EXPECT_TRUE(shown) << "the downloaded theme's wheel in the editor";

    EXPECT_TRUE(requested("/aehost/manifest.json"));
    EXPECT_TRUE(requested("/aehost/" + win32_test::theme_path(1)));
    EXPECT_EQ(file_text(theme_folder_in(app_data) / "theme_00000001.hdx"), served);
    EXPECT_NE(file_text(vx1::path_from_utf8(project)).find("Downloaded over HTTP"), std::string::npos)
        << "the project keeps the downloaded theme as the current one";
}

TEST(ThemeDownload, TheEffectInTheSimulatedAfterEffectsDownloadsAThemeIntoItsCollection)
{
    temp_folder app_data("huedial-download");
    download_in_aehost(app_data.path());
}

// A fresh profile named outside ASCII, with no theme folder yet, where the
// folder that a narrow reading of its name gives cannot be made (a standard
// user may make no folder beside the profiles): the editor opens and the
// theme arrives in the profile.
TEST(ThemeDownload, TheEditorOpensAndDownloadsInAFreshProfileNamedOutsideAscii)
{
    temp_folder profiles("huedial-download-profiles");
    const char* name = "J\xc3\xbcrgen";
    const fs::path app_data = profiles.path() / vx1::path_from_utf8(name);
    fs::create_directories(app_data);
    // Made from the narrow bytes on purpose: the place the misreading takes.
    const fs::path misread = profiles.path() / fs::path(std::string(name));
    ASSERT_NE(misread, app_data);
    std::ofstream(misread) << "not a folder";
    download_in_aehost(app_data);
    EXPECT_TRUE(fs::is_regular_file(misread));
    EXPECT_EQ(huedial_test::names_in(profiles.path()).size(), 2u) << "nothing made beside the profile";
}

TEST(ThemeDownload, GlobalSetdownEndsARunningDownloadBeforeTheModuleUnloads)
{
    const std::string server = win32_test::theme_server_url();
    ASSERT_FALSE(server.empty()) << "the theme server runs (ctest starts it)";
    // Served slowly: the transfer is still running when the host sets down.
    win32_test::serve_file("unload/manifest.json", "{\"0000002a\": 1}");
    win32_test::serve_file("unload/" + win32_test::theme_path(0x2a),
                           win32_test::theme_container(0x2a, 1, "Slow", 10, 20, 30));

    temp_folder app_data("huedial-unload");
    const scoped_env appdata_variable("APPDATA", app_data.str());
    const scoped_env server_variable("HUEDIAL_THEME_SERVER_URL", server + "/slow/unload");
    const std::string log = (app_data.path() / "probe.log").string();
    win32_test::child_process probe(WIN32_UNLOAD_PROBE,
                                    {WIN32_AEX_MODULE, theme_folder_in(app_data.path()).string()}, log);
    ASSERT_TRUE(probe.started());
    // A download left running would keep the unload waiting for ever.
    EXPECT_EQ(probe.wait(exit_timeout_ms), 0) << file_text(log);
    const std::string printed = file_text(log);
    EXPECT_NE(printed.find("download running"), std::string::npos) << printed;
    EXPECT_NE(printed.find("theme folder clean after setdown"), std::string::npos) << printed;
    EXPECT_NE(printed.find("unloaded"), std::string::npos) << printed;
}

// The sockets this process holds open, found by asking every handle value
// whether it is one.
std::size_t open_sockets()
{
    std::size_t sockets = 0;
    for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
        int type = 0;
        int size = sizeof type;
        if (::getsockopt(static_cast<SOCKET>(value), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0)
            ++sockets;
    }
    return sockets;
}

TEST(ThemeDownload, AFilterRunWithTheEditorLeavesNoDownloadOrConnectionBehind)
{
    const std::string server = win32_test::theme_server_url();
    ASSERT_FALSE(server.empty()) << "the theme server runs (ctest starts it)";
    win32_test::serve_file("filter/manifest.json", "{\"0000002b\": 1}");
    const std::string served = win32_test::theme_container(0x2b, 1, "For the filter", 30, 20, 10);
    win32_test::serve_file("filter/" + win32_test::theme_path(0x2b), served);

    temp_folder app_data("huedial-filter-download");
    const scoped_env appdata_variable("APPDATA", app_data.str());
    const scoped_env server_variable("HUEDIAL_THEME_SERVER_URL", server + "/filter");
    const fs::path downloaded = theme_folder_in(app_data.path()) / "theme_0000002b.hdx";

    pshost::ps_document document(16, 16, 8);
    pshost::ps_host host(WIN32_8BF_MODULE);
    ASSERT_TRUE(host.loaded()) << host.load_error();
    host.set_document(&document);
    const std::size_t sockets_before = open_sockets();
    // The user closes the editor once the theme has arrived.
    std::atomic<bool> theme_arrived{false};
    std::thread user([&] {
        theme_arrived = win32_test::wait_for([&] { return fs::exists(downloaded); }, download_timeout_ms);
        HWND editor = nullptr;
        win32_test::wait_for(
            [&] {
                editor = win32_test::editor_window_of(::GetCurrentProcessId());
                return editor != nullptr;
            },
            download_timeout_ms);
        if (editor)
            ::PostMessageW(editor, WM_CLOSE, 0, 0);
    });
    const OSErr result = host.run_from_menu();
    user.join();
    EXPECT_EQ(result, noErr);
    EXPECT_TRUE(theme_arrived);
    EXPECT_EQ(file_text(downloaded), served);
    // The run is over: Photoshop may unload the filter now, and nothing of
    // its downloads is left for the unload to wait for or release.
    EXPECT_EQ(open_sockets(), sockets_before) << "the transfer handle's connection is closed";
}

} // namespace
