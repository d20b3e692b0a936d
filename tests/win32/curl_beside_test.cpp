// The download client with a libcurl DLL beside the program (the tests' own
// stand-in): found in the program's folder, every call the client makes
// reaches it with its arguments intact, and downloaded themes are installed
// in an app-data folder whose path lies outside the ANSI code page.
#include "framework/files/file_path.h"
#include "store/huedial_vault.h"
#include "store/huedial_web_client.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "theme/tintset_file_serializer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using long_option_reader = long (*)(int);

std::wstring folder_of(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring module_path(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

TEST(CurlBesideTheProgram, IsTheOneTheClientUses)
{
    ASSERT_NE(vx1::curl_library(), nullptr);
    const HMODULE dll = GetModuleHandleW(L"libcurl-x64.dll");
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(folder_of(module_path(dll)), folder_of(module_path(nullptr)));
}

TEST(CurlBesideTheProgram, ManifestIsTakenThroughTheDll)
{
    vx1::huedial_web_client_v1 client;
    client.set_manifest_url("http://127.0.0.1:9/manifest.json");
    ASSERT_TRUE(client.download_manifest());
    EXPECT_EQ(client.get_server_version_of_theme(0xab), 7);
    EXPECT_EQ(client.get_server_version_of_theme(0x2a), 3);
    EXPECT_EQ(client.get_server_version_of_theme(0x2b), 0);

    const auto read_long = reinterpret_cast<long_option_reader>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"libcurl-x64.dll"), "stand_in_long_option")));
    ASSERT_NE(read_long, nullptr);
    EXPECT_EQ(read_long(CURLOPT_CONNECTTIMEOUT_MS), 5000);
    EXPECT_EQ(read_long(CURLOPT_LOW_SPEED_LIMIT), 100);
    EXPECT_EQ(read_long(CURLOPT_LOW_SPEED_TIME), 5);
    EXPECT_EQ(read_long(CURLOPT_TIMEOUT_MS), 10000);
}

TEST(CurlBesideTheProgram, FailedTransferKeepsTheManifestTakenBefore)
{
    vx1::huedial_web_client_v1 client;
    client.set_manifest_url("http://127.0.0.1:9/manifest.json");
    ASSERT_TRUE(client.download_manifest());
    // The stand-in answers only manifest requests.
    client.set_manifest_url("http://127.0.0.1:9/elsewhere.json");
    EXPECT_FALSE(client.download_manifest());
    EXPECT_EQ(client.get_server_version_of_theme(0xab), 7);
}

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string container_of(std::uint32_t uid, std::uint32_t version)
{
    vx1::tintset_v1 theme("Theme " + std::to_string(uid), version, uid);
    theme.add_anchor_lut(std::make_shared<vx1::tintset_v1::lut_type>(), 30.0f);
    std::ostringstream out;
    vx1::tintset_file_serializer_v1::write_theme_to_stream(theme, out);
    return out.str();
}

void put(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The stand-in lists 000000ab at version 7 and 0000002a at version 3. The
// first installs; for the second the server sends a container of another
// theme, so the installed version 2 stays.
TEST(CurlBesideTheProgram, DownloadsInstallIntoANonAsciiAppDataFolder)
{
    // U+0151 (in no Western ANSI code page) and two CJK ideographs.
    for (const char* name : {"Z\xc5\x91ld", "\xe4\xb8\xbb\xe9\xa2\x98"}) {
        SCOPED_TRACE(name);
        huedial_test::temp_folder tmp("huedial-download");
        const fs::path app_data = tmp.path() / vx1::path_from_utf8(name);
        const fs::path served = tmp.path() / "served";
        fs::create_directories(app_data);
        fs::create_directories(served);
        const std::string fresh = container_of(0xab, 7);
        put(served / "000000ab.hdx", fresh);
        put(served / "0000002a.hdx", container_of(0x2b, 3));
        huedial_test::scoped_env themes("HUEDIAL_STAND_IN_THEMES", vx1::path_to_utf8(served));
        huedial_test::scoped_env appdata("APPDATA", vx1::path_to_utf8(app_data));

        const fs::path folder = vx1::huedial_vault::get_huedial_appdata_folder_path();
        ASSERT_EQ(folder.parent_path().parent_path(), app_data);
        fs::create_directories(folder);
        const std::string installed = container_of(0x2a, 2);
        put(folder / "theme_0000002a.hdx", installed);
        // What an older version left at its fixed temporary name.
        put(folder / "0000002a.hdx~", "left over");

        vx1::huedial_vault vault;
        vault.fill_theme_collection_from_appdata();
        std::atomic<int> completions{0};
        ASSERT_TRUE(vault.download_themes("http://127.0.0.1:9", [&] {
            vault.fill_theme_collection_from_appdata();
            ++completions;
        }));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (completions == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        vault.stop_download_themes();
        ASSERT_EQ(completions, 1);

        EXPECT_EQ(bytes_of(folder / "theme_000000ab.hdx"), fresh);
        EXPECT_EQ(bytes_of(folder / "theme_0000002a.hdx"), installed);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(vx1::path_to_utf8(entry.path().filename()));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"theme_0000002a.hdx", "theme_000000ab.hdx"}));
        const auto collection = vault.get_theme_collection();
        ASSERT_NE(collection->get_theme_by_uid(0xab), nullptr);
        EXPECT_EQ(collection->get_theme_by_uid(0xab)->get_version(), 7u);
        ASSERT_NE(collection->get_theme_by_uid(0x2a), nullptr);
        EXPECT_EQ(collection->get_theme_by_uid(0x2a)->get_version(), 2u);
    }
}

} // namespace
