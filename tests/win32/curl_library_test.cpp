// Finding libcurl at run time: this program has no DLL beside it, so the
// client has no transfer handle; stand-in DLLs that lack a call are refused
// and released; the current folder is never searched.
#include "store/win32/curl_library_win32.h"

#include "store/huedial_vault.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ASCII paths only; separators as the system writes them.
std::wstring wide(const std::string& text)
{
    std::wstring out(text.begin(), text.end());
    for (wchar_t& c : out) {
        if (c == L'/')
            c = L'\\';
    }
    return out;
}

const std::wstring stand_ins = wide(WIN32_CURL_STAND_INS_DIR);

TEST(CurlLibrary, WithoutADllTheStoreWorksAndDownloadsNothing)
{
    EXPECT_EQ(vx1::curl_library(), nullptr);
    vx1::huedial_vault vault;
    bool called = false;
    EXPECT_FALSE(vault.download_themes("http://127.0.0.1:9", [&] { called = true; }));
    EXPECT_EQ(vault.get_download_percentage(), -1.0f);
    EXPECT_EQ(vault.get_server_version_of_theme(1), 0);
    vault.stop_download_themes();
    EXPECT_FALSE(called);
    ASSERT_NE(vault.get_theme_collection()->get_default_theme(), nullptr);
}

struct dll_case {
    const char* folder;
    const wchar_t* name;
    bool taken;
};

TEST(CurlLibrary, ADllIsTakenOnlyWithEveryCall)
{
    const dll_case cases[] = {
        {"complete", L"libcurl-x64.dll", true},
        {"without_getinfo", L"libcurl-x64.dll", false},
        {"without_setopt", L"libcurl.dll", false},
        {"without_strerror", L"libcurl.dll", false},
        {"not_a_dll", L"libcurl-x64.dll", false},
    };
    for (const dll_case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::wstring path = stand_ins + L"\\" + wide(c.folder) + L"\\" + c.name;
        vx1::win32::curl_dll dll;
        ASSERT_EQ(vx1::win32::load_curl_dll(path, dll), c.taken);
        if (!c.taken) {
            // Refused cleanly: nothing of it stays in the process.
            EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
            EXPECT_EQ(dll.module, nullptr);
            continue;
        }
        EXPECT_NE(dll.calls.easy_setopt, nullptr);
        EXPECT_NE(dll.calls.easy_strerror, nullptr);
        FreeLibrary(dll.module);
    }
}

TEST(CurlLibrary, FolderIsSearchedForEitherName)
{
    const struct {
        const char* folder;
        bool found;
    } cases[] = {{"complete", true}, {"second_name", true}, {"without_setopt", false}, {"missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::wstring folder = stand_ins + L"\\" + wide(c.folder);
        vx1::win32::curl_dll dll;
        ASSERT_EQ(vx1::win32::find_curl_dll(folder, dll), c.found);
        if (!c.found)
            continue;
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(dll.module, path, MAX_PATH);
        EXPECT_EQ(std::wstring(path).rfind(folder, 0), 0u);
        FreeLibrary(dll.module);
    }
}

TEST(CurlLibrary, TheCurrentFolderIsNeverSearched)
{
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW((stand_ins + L"\\complete").c_str()));
    // The plain call would take the DLL from there.
    const HMODULE plain = LoadLibraryW(L"libcurl-x64.dll");
    EXPECT_NE(plain, nullptr);
    if (plain)
        FreeLibrary(plain);
    vx1::win32::curl_dll dll;
    const bool found = vx1::win32::find_curl_dll(L"", dll);
    SetCurrentDirectoryW(previous);
    EXPECT_FALSE(found);
}

} // namespace
