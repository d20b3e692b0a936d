#include "framework/host_facts.h"

#include <vector>

#include <windows.h>

namespace vx1 {

namespace {

constexpr DWORD executable_path_buffer = 261;
constexpr DWORD version_signature = 0xFEEF04BD;
constexpr LANGID primary_language_bits = 0x3ff;

} // namespace

int thread_locale_primary_language()
{
    return static_cast<int>(::GetThreadLocale() & primary_language_bits);
}

std::string executable_path()
{
    char path[executable_path_buffer] = {};
    const DWORD length = ::GetModuleFileNameA(::GetModuleHandleA(nullptr), path, executable_path_buffer - 1);
    if (length == 0 || length >= executable_path_buffer - 1)
        return {};
    return std::string(path, length);
}

std::optional<tVersion> executable_file_version()
{
    const std::string path = executable_path();
    if (path.empty())
        return std::nullopt;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
        return std::nullopt;
    void* value = nullptr;
    UINT value_size = 0;
    if (!::VerQueryValueA(block.data(), "\\", &value, &value_size) || !value ||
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
