// What the cross-built modules export and import, read from the export and
// import tables of their files: Huedial.aex its entry points and the theme,
// theme-store and download-client classes with their constants, and these
// work when called; Huedial.8bf its two entry points only; both import
// nothing but the system's own DLLs (libcurl is linked in), and load with
// address randomisation and no-execute data.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// The parts of a PE file these tests read, by file offset.
class pe_file {
public:
    // Reads the whole file into data_ and keeps the 64-bit NT headers only when the DOS signature,
    // the NT signature and the PE32+ magic all match; a missing, short or other file leaves nt_
    // null and valid() false. The other members read through nt_, so they need valid() first.
    explicit pe_file(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto* dos = at<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE)
            return;
        // A negative e_lfanew turns into a huge offset here, which at() rejects by returning null.
        nt_ = at<IMAGE_NT_HEADERS64>(static_cast<std::size_t>(dos->e_lfanew));
        if (!nt_ || nt_->Signature != IMAGE_NT_SIGNATURE || nt_->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
            nt_ = nullptr;
    }

    bool valid() const { return nt_ != nullptr; }
    const IMAGE_NT_HEADERS64& headers() const { return *nt_; }

    // AddressOfNames is the RVA of NumberOfNames four-byte RVAs, so entry i lies at AddressOfNames
    // + 4 * i, and each points at a nul-ended name. Only named exports are listed, and a module
    // without an export directory gives an empty list.
    std::vector<std::string> exported_names() const
    {
        std::vector<std::string> names;
        const auto* exports = directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
        if (!exports)
            return names;
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
            const auto* name_rva = at_rva<DWORD>(exports->AddressOfNames + i * sizeof(DWORD));
            if (name_rva)
                names.push_back(text_at_rva(*name_rva));
        }
        return names;
    }

    // Import descriptors form an array ended by one whose Name is zero; each Name is the RVA of
    // the DLL's file name as written in the file.
    std::vector<std::string> imported_dlls() const
    {
        std::vector<std::string> dlls;
        const auto* import = directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
        for (; import && import->Name; ++import)
            dlls.push_back(text_at_rva(import->Name));
        return dlls;
    }

private:
    // The offset must lie inside data_ with at least sizeof(T) bytes left after it, checked by
    // subtraction so that offset plus size cannot overflow; with 100 bytes, a 64-byte
    // IMAGE_DOS_HEADER fits at 36 but not at 37.
    template <typename T>
    const T* at(std::size_t offset) const
    {
        return offset <= data_.size() && data_.size() - offset >= sizeof(T)
                   ? reinterpret_cast<const T*>(data_.data() + offset)
                   : nullptr;
    }

    // The file offset of an address relative to the image, through the
    // section that holds it.
    std::size_t offset_of(DWORD rva) const
    {
        // An RVA maps through the section that starts at or below it and whose raw data covers it;
        // RVA 0x2010 in a section at 0x2000 with raw data at 0x600 gives offset 0x610. An RVA in
        // no section returns data_.size(), which at() and text_at_rva treat as past the end.
        const auto* section = IMAGE_FIRST_SECTION(nt_);
        for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i, ++section) {
            if (rva >= section->VirtualAddress && rva - section->VirtualAddress < section->SizeOfRawData)
                return section->PointerToRawData + (rva - section->VirtualAddress);
        }
        return data_.size();
    }

    template <typename T>
    const T* at_rva(DWORD rva) const
    {
        return at<T>(offset_of(rva));
    }

    template <typename T>
    const T* directory(int entry) const
    {
        const IMAGE_DATA_DIRECTORY& d = nt_->OptionalHeader.DataDirectory[entry];
        // A directory with a zero address or a zero size is absent and gives null.
        return d.VirtualAddress && d.Size ? at_rva<T>(d.VirtualAddress) : nullptr;
    }

    // Collects bytes from the mapped offset up to the first zero byte or the end of data_, so an
    // RVA that maps nowhere gives an empty string.
    std::string text_at_rva(DWORD rva) const
    {
        const std::size_t start = offset_of(rva);
        std::string text;
        for (std::size_t i = start; i < data_.size() && data_[i]; ++i)
            text.push_back(static_cast<char>(data_[i]));
        return text;
    }

    bytes data_;
    const IMAGE_NT_HEADERS64* nt_ = nullptr;
};

// Itanium mangling of a member of a class in namespace vx1: the prefixes of
// its functions (const ones too) and of its static data.
bool is_member_of(const std::string& symbol, const std::string& class_name)
{
    // Nested names start with _ZN, or _ZNK for const member functions, followed by each name part
    // as its length and its text; huedial_vault (13 characters) gives _ZN3vx113huedial_vault and
    // _ZNK3vx113huedial_vault. The length digits keep tintset_v1 from matching members of
    // tintset_collection_v1.
    const std::string nested = "3vx1" + std::to_string(class_name.size()) + class_name;
    return symbol.rfind("_ZN" + nested, 0) == 0 || symbol.rfind("_ZNK" + nested, 0) == 0;
}

// The classes whose members the effect module may export; any exported symbol that is a member of
// one of them counts as known below.
const char* const exported_classes[] = {"tintset_v1",         "tintset_collection_v1",
                                        "tintset_file_serializer_v1", "tintset_state_serializer_v1",
                                        "huedial_vault",      "huedial_web_client_v1"};

TEST(ModuleExports, TheEffectModuleExportsItsEntryPointsAndTheThemeClassesAndNothingElse)
{
    const pe_file aex(WIN32_AEX_MODULE);
    ASSERT_TRUE(aex.valid());
    const std::vector<std::string> names = aex.exported_names();
    const std::set<std::string> exported(names.begin(), names.end());
    EXPECT_TRUE(exported.count("EntryPointFunc"));
    EXPECT_TRUE(exported.count("create_ccomponent"));
    for (const char* class_name : exported_classes) {
        SCOPED_TRACE(class_name);
        std::size_t members = 0;
        for (const std::string& name : names)
            members += is_member_of(name, class_name) ? 1 : 0;
        EXPECT_GE(members, 3u) << "its constructor, destructor or operations";
    }
    for (const char* constant : {"_ZN3vx110tintset_v16LUTDIME", "_ZN3vx127tintset_state_serializer_v18max_lutsE",
                                 "_ZN3vx127tintset_state_serializer_v111name_lengthE"})
        EXPECT_TRUE(exported.count(constant)) << constant;
    // Every exported name must be one of the two entry points or a member of a listed class, so
    // any other symbol in the export table fails here.
    for (const std::string& name : names) {
        bool known = name == "EntryPointFunc" || name == "create_ccomponent";
        for (const char* class_name : exported_classes)
            known = known || is_member_of(name, class_name);
        EXPECT_TRUE(known) << name << " is exported";
    }
}

TEST(ModuleExports, TheExportedConstantsAndOperationsWork)
{
    // The module is loaded for real, so the constants are read from its memory and one operation
    // is actually called.
    const HMODULE module = ::LoadLibraryA(WIN32_AEX_MODULE);
    ASSERT_NE(module, nullptr) << ::GetLastError();
    const auto address = [module](const char* name) {
        return reinterpret_cast<void*>(::GetProcAddress(module, name));
    };
    // The static members are read through their export addresses, so each pointer's width must
    // match the member's declared type: 16 bits for the dimension and 64 bits for the two
    // serializer limits.
    const auto* lut_dim = static_cast<const std::uint16_t*>(address("_ZN3vx110tintset_v16LUTDIME"));
    const auto* max_luts = static_cast<const std::uint64_t*>(address("_ZN3vx127tintset_state_serializer_v18max_lutsE"));
    const auto* name_length =
        static_cast<const std::uint64_t*>(address("_ZN3vx127tintset_state_serializer_v111name_lengthE"));
    ASSERT_TRUE(lut_dim && max_luts && name_length);
    EXPECT_EQ(*lut_dim, 32u);
    EXPECT_EQ(*max_luts, 11u);
    EXPECT_EQ(*name_length, 101u);

    // tintset_file_serializer_v1::hexToUnsignedInt(const std::string&)
    using hex_reader = std::uint32_t (*)(const std::string&);
    // The mangled parameter is a const reference to std::__cxx11::basic_string, the libstdc++
    // string, so this call lines up only when the test and the module use the same string layout.
    const auto read_hex = reinterpret_cast<hex_reader>(address(
        "_ZN3vx126tintset_file_serializer_v116hexToUnsignedIntERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"));
    ASSERT_NE(read_hex, nullptr);
    // Hex 2a is 42, and text with no hex digits reads as 0.
    EXPECT_EQ(read_hex("0000002a"), 42u);
    EXPECT_EQ(read_hex("no digits"), 0u);
    EXPECT_TRUE(::FreeLibrary(module));
}

TEST(ModuleExports, TheFilterModuleExportsItsTwoEntryPointsOnly)
{
    const pe_file filter(WIN32_8BF_MODULE);
    ASSERT_TRUE(filter.valid());
    const std::vector<std::string> names = filter.exported_names();
    // Comparing sets requires exactly these two names and no others, whatever their order in the
    // table.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"PluginMain", "create_ccomponent"}));
}

TEST(ModuleImports, BothModulesImportOnlyTheSystemsDllsAndLoadRandomisedWithoutExecutableData)
{
    wchar_t system_folder[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryW(system_folder, MAX_PATH), 0u);
    for (const char* path : {WIN32_AEX_MODULE, WIN32_8BF_MODULE}) {
        SCOPED_TRACE(path);
        const pe_file module(path);
        ASSERT_TRUE(module.valid());
        const std::vector<std::string> dlls = module.imported_dlls();
        EXPECT_FALSE(dlls.empty());
        for (const std::string& dll : dlls) {
            // Each imported name is widened byte by byte, which fits ASCII DLL names, and must
            // name a file in the system folder; a DLL that is not there fails, so libraries like
            // libcurl must be linked in.
            const std::wstring in_system = std::wstring(system_folder) + L"\\" + std::wstring(dll.begin(), dll.end());
            EXPECT_NE(::GetFileAttributesW(in_system.c_str()), INVALID_FILE_ATTRIBUTES)
                << dll << " is not a DLL of the system";
        }
        // DYNAMIC_BASE allows loading at a random base, HIGH_ENTROPY_VA allows the full 64-bit
        // range for it, and NX_COMPAT marks the image as compatible with no-execute data pages.
        const WORD characteristics = module.headers().OptionalHeader.DllCharacteristics;
        EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
        EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA);
        EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    }
}

} // namespace
