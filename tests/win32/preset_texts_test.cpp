// What the preset boxes say on Windows when the system refuses: the system's
// own words, as UTF-8 like every text of the editor, also where they lie
// outside the ANSI code page. Runs in a process of its own under a Russian
// locale (ctest huedial_win32_preset_texts): the preset folder is fixed once
// per process, and only words outside the code page tell the wide text from
// the runtime's narrow one.
#include "editor/preset_manager.h"
#include "framework/files/file_path.h"
#include "tests/framework/test_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// FormatMessageW's words for a Windows error in UTF-8, without the line end
// and the full stop that end a sentence of the system.
std::string windows_words(DWORD code)
{
    wchar_t* message = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring words(message, length);
    LocalFree(message);
    words.erase(words.find_last_not_of(L".\r\n ") + 1);
    std::string utf8(std::size_t(WideCharToMultiByte(CP_UTF8, 0, words.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, words.c_str(), -1, utf8.data(), int(utf8.size()), nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

TEST(PresetTexts, RefusedDeletionTellsTheSystemsWideWords)
{
    if (!std::getenv("HUEDIAL_PRESET_TEXTS"))
        GTEST_SKIP() << "runs in a process of its own: ctest -R huedial_win32_preset_texts";
    const huedial_test::temp_folder tmp("huedial-texts");
    const huedial_test::scoped_env appdata("APPDATA", vx1::path_to_utf8(tmp.path()));
    vx1::test::attached_component source;
    vx1::preset_manager presets(source.component);
    ASSERT_EQ(presets.save_preset_file("held", false), vx1::preset_saved);
    const fs::path file = vx1::path_from_utf8(presets.get_preset_path("held"));

    const std::string words = windows_words(ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(std::any_of(words.begin(), words.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << "the system speaks a language outside ASCII here: " << words;
    // Another program holds the preset open and does not let it go.
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string reason;
    EXPECT_FALSE(presets.delete_preset_file("held", &reason));
    CloseHandle(held);
    EXPECT_EQ(reason, vx1::path_to_utf8(file) + ": " + words);
    EXPECT_TRUE(presets.delete_preset_file("held", &reason)) << reason;
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
