#include "framework/host_facts.h"

#include "framework/files/file_system.h"

#include <algorithm>
#include <vector>

#include <windows.h>

namespace vx1 {

namespace {

constexpr DWORD version_signature = 0xFEEF04BD;
constexpr LANGID primary_language_bits = 0x3ff;
// The longest path Windows has, terminator included.
constexpr std::size_t longest_path_units = 32768;

// The running executable's path as Windows holds it, whole: a host installed
// deep down or in a folder named outside the ANSI code page is still found,
// which the narrow calls (code page text, MAX_PATH) would miss.
std::wstring executable_wide_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A path that fills the buffer may have been cut.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= longest_path_units)
            return {};
        path.resize(std::min(path.size() * 2, longest_path_units));
    }
}

} // namespace

int thread_locale_primary_language()
{
    return static_cast<int>(::GetThreadLocale() & primary_language_bits);
}

std::string executable_path()
{
    return files::utf8_of(executable_wide_path());
}

std::optional<tVersion> executable_file_version()
{
    const std::wstring path = executable_wide_path();
    if (path.empty())
        return std::nullopt;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return std::nullopt;
    void* value = nullptr;
    UINT value_size = 0;
    if (!::VerQueryValueW(block.data(), L"\\", &value, &value_size) || !value ||
        value_size < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    if (info->dwSignature != version_signature)
        return std::nullopt;
    return tVersion{static_cast<std::int32_t>(HIWORD(info->dwFileVersionMS)),
                    static_cast<std::int32_t>(LOWORD(info->dwFileVersionMS)),
                    static_cast<std::int32_t>(HIWORD(info->dwFileVersionLS)),
                    static_cast<std::int32_t>(LOWORD(info->dwFileVersionLS))};
}

} // namespace vx1
