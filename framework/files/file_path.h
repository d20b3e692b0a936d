#pragma once
// File-system paths from and to UTF-8 text. Where the platform's file names
// are UTF-16 the text is converted; elsewhere its bytes pass unchanged, so
// names that are not valid UTF-8 still reach the file system as they are.
#include <filesystem>
#include <string>
#include <string_view>

namespace vx1 {

inline std::filesystem::path path_from_utf8(std::string_view utf8_path)
{
    return std::filesystem::path(std::u8string(utf8_path.begin(), utf8_path.end()));
}

inline std::string path_to_utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace vx1
