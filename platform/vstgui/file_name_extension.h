#pragma once
// Whether a file name ends with a dot and an extension, letters in either
// case: the user who types "look.CUBE" has named a Cube file, as the Windows
// save dialog and file system see it, and gets no second extension.
#include <cstddef>
#include <string>

namespace VSTGUI {

// extension without its dot; an empty extension is no ending.
inline bool has_file_extension(const std::string& name, const std::string& extension)
{
    if (extension.empty() || name.size() < extension.size() + 1)
        return false;
    const std::size_t dot = name.size() - extension.size() - 1;
    if (name[dot] != '.')
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (lower(name[dot + 1 + i]) != lower(extension[i]))
            return false;
    return true;
}

} // namespace VSTGUI
