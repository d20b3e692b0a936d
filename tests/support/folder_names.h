#pragma once
// What a folder holds, for tests that check which files a run left behind.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/file_path.h"

namespace huedial_test {

// The names of everything directly in folder, as UTF-8, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(vx1::path_to_utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace huedial_test
