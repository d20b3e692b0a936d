// The download client with a libcurl DLL beside the program (the tests' own
// stand-in): found in the program's folder, and every call the client makes
// reaches it with its arguments intact.
#include "store/huedial_web_client.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using long_option_reader = long (*)(int);

std::wstring folder_of(const std::wstring& path)
{
    // The folder keeps its trailing separator. With no separator at all, npos + 1 wraps to 0 and
    // the result is empty.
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
    // module_path(nullptr) is the test program itself, so the DLL must come from the program's own
    // folder.
    EXPECT_EQ(folder_of(module_path(dll)), folder_of(module_path(nullptr)));
}

TEST(CurlBesideTheProgram, ManifestIsTakenThroughTheDll)
{
    vx1::huedial_web_client_v1 client;
    client.set_manifest_url("http://127.0.0.1:9/manifest.json");
    ASSERT_TRUE(client.download_manifest());
    // The versions come from the manifest returned through the DLL. An id it gives no version for
    // is expected to read 0.
    EXPECT_EQ(client.get_server_version_of_theme(0xab), 7);
    EXPECT_EQ(client.get_server_version_of_theme(0x2a), 3);
    EXPECT_EQ(client.get_server_version_of_theme(0x2b), 0);

    // The DLL exports a reader for the long options the client set, to check that each value
    // arrived unchanged.
    const auto read_long = reinterpret_cast<long_option_reader>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"libcurl-x64.dll"), "stand_in_long_option")));
    ASSERT_NE(read_long, nullptr);
    EXPECT_EQ(read_long(CURLOPT_CONNECTTIMEOUT_MS), 5000);
    EXPECT_EQ(read_long(CURLOPT_LOW_SPEED_LIMIT), 100);
    EXPECT_EQ(read_long(CURLOPT_LOW_SPEED_TIME), 5);
    // The whole-transfer timeout is the client's manifest_timeout in milliseconds.
    EXPECT_EQ(read_long(CURLOPT_TIMEOUT_MS), vx1::huedial_web_client_v1::manifest_timeout.count());
}

TEST(CurlBesideTheProgram, FailedTransferKeepsTheManifestTakenBefore)
{
    vx1::huedial_web_client_v1 client;
    client.set_manifest_url("http://127.0.0.1:9/manifest.json");
    ASSERT_TRUE(client.download_manifest());
    // The stand-in answers only manifest requests.
    client.set_manifest_url("http://127.0.0.1:9/elsewhere.json");
    // The failed download must leave the versions from the earlier manifest in place.
    EXPECT_FALSE(client.download_manifest());
    EXPECT_EQ(client.get_server_version_of_theme(0xab), 7);
}

} // namespace
