// The cross-built Huedial.aex and Huedial.8bf carry exactly the resources the
// Linux modules embed, under the Windows types, names and ids, with the same
// bytes, and the window icon as an icon group; and they load and export their
// entry points.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

bytes file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "TYPE/NAME", numbers written in decimal.
std::string resource_key(LPCSTR type, LPCSTR name)
{
    auto part = [](LPCSTR p) {
        return IS_INTRESOURCE(p) ? std::to_string(reinterpret_cast<std::uintptr_t>(p)) : std::string(p);
    };
    return part(type) + "/" + part(name);
}

BOOL CALLBACK add_name(HMODULE, LPCSTR type, LPSTR name, LONG_PTR keys)
{
    reinterpret_cast<std::set<std::string>*>(keys)->insert(resource_key(type, name));
    return TRUE;
}

BOOL CALLBACK add_names_of_type(HMODULE module, LPSTR type, LONG_PTR keys)
{
    ::EnumResourceNamesA(module, type, add_name, keys);
    return TRUE;
}

bytes resource_bytes(HMODULE module, LPCSTR type, LPCSTR name)
{
    const HRSRC found = ::FindResourceA(module, name, type);
    if (!found)
        return {};
    const auto* data = static_cast<const unsigned char*>(::LockResource(::LoadResource(module, found)));
    return data ? bytes(data, data + ::SizeofResource(module, found)) : bytes{};
}

// What each cross-built module must carry and export.
struct module_case {
    const char* path;
    const char* file_name;
    const char* entry_point;
    std::set<std::string> resource_keys;
    // Resource type (string, or number in decimal), id, native file.
    std::vector<std::tuple<std::string, int, std::string>> native_bytes;
};

std::vector<module_case> module_cases()
{
    return {
        {WIN32_AEX_MODULE, "Huedial.aex", "EntryPointFunc",
         {"10/THEME_00000001.HDX", "PIPL/16000", "16/1"},
         {{"PiPL", 16000, "PiPL_16000.bin"}}},
        // The filter's isolation-aware manifest is resource 2 of type RT_MANIFEST (24).
        {WIN32_8BF_MODULE, "Huedial.8bf", "PluginMain",
         {"10/THEME_00000001.HDX", "PIPL/16000", "AETE/16000", "16/1", "24/2"},
         {{"PiPL", 16000, "ps/PiPL_16000.bin"}, {"AETE", 16000, "ps/AETE_16000.bin"}}},
    };
}

class ModuleFile : public ::testing::TestWithParam<module_case> {
protected:
    void SetUp() override
    {
        module =
            ::LoadLibraryExA(GetParam().path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << GetParam().path << ": " << ::GetLastError();
    }
    void TearDown() override
    {
        if (module)
            ::FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

// The editor's images, as the native build drew them: file names are resource names.
std::vector<std::string> artwork_pngs()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(WIN32_NATIVE_RESOURCES_DIR) + "/artwork"))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    return names;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST_P(ModuleFile, HoldsItsHostResourcesTheEditorImagesTheWindowIconAndAVersionAndNothingElse)
{
    std::set<std::string> keys;
    ASSERT_TRUE(::EnumResourceTypesA(module, add_names_of_type, reinterpret_cast<LONG_PTR>(&keys)));
    std::set<std::string> expected = GetParam().resource_keys;
    expected.insert("14/VX_ICON.ICO");
    // The icon group's five images are numbered icons of their own.
    for (int image = 1; image <= 5; ++image)
        expected.insert("3/" + std::to_string(image));
    const auto pngs = artwork_pngs();
    ASSERT_EQ(pngs.size(), 27u);
    for (const std::string& name : pngs)
        expected.insert("10/" + upper(name));
    EXPECT_EQ(keys, expected);
}

TEST_P(ModuleFile, ResourceBytesEqualWhatTheLinuxModuleEmbeds)
{
    const std::string native = WIN32_NATIVE_RESOURCES_DIR;
    const bytes theme = file_bytes(native + "/theme_00000001.hdx");
    ASSERT_FALSE(theme.empty());
    EXPECT_EQ(resource_bytes(module, MAKEINTRESOURCEA(10), "theme_00000001.hdx"), theme);
    for (const std::string& name : artwork_pngs()) {
        const bytes png = file_bytes(native + "/artwork/" + name);
        ASSERT_FALSE(png.empty()) << name;
        EXPECT_EQ(resource_bytes(module, MAKEINTRESOURCEA(10), name.c_str()), png) << name;
    }
    for (const auto& [type, id, file] : GetParam().native_bytes) {
        SCOPED_TRACE(type);
        const bytes expected = file_bytes(native + "/" + file);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(resource_bytes(module, type.c_str(), MAKEINTRESOURCEA(id)), expected);
    }
}

TEST_P(ModuleFile, VersionResourceCarriesTheProductVersion)
{
    const bytes block = resource_bytes(module, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1));
    ASSERT_FALSE(block.empty());
    // The block is read in place with the wide calls: the narrow ones convert
    // strings into room behind the block that only GetFileVersionInfo makes.
    bytes copy = block;
    void* value = nullptr;
    UINT size = 0;
    ASSERT_TRUE(::VerQueryValueW(copy.data(), L"\\", &value, &size));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info->dwFileVersionMS, (1u << 16) | 3u);
    EXPECT_EQ(info->dwFileVersionLS, 0u);
    ASSERT_TRUE(::VerQueryValueW(copy.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename", &value, &size));
    const std::string file_name = GetParam().file_name;
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), std::wstring(file_name.begin(), file_name.end()));
}

TEST_P(ModuleFile, LoadsAndExportsItsEntryPoints)
{
    const HMODULE code = ::LoadLibraryA(GetParam().path);
    ASSERT_NE(code, nullptr) << ::GetLastError();
    EXPECT_NE(::GetProcAddress(code, GetParam().entry_point), nullptr);
    EXPECT_NE(::GetProcAddress(code, "create_ccomponent"), nullptr);
    ::FreeLibrary(code);
}

INSTANTIATE_TEST_SUITE_P(BothModules, ModuleFile, ::testing::ValuesIn(module_cases()),
                         [](const auto& info) { return std::string(info.param.entry_point); });

} // namespace
