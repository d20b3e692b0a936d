#pragma once
// What the app-data theme folder holds, read from the files themselves:
// the theme files in the order the store loads them, the uid and version
// each one names (loaded or not), and the temporary files that killed
// writers left behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace vx1 {

// Every entry of the folder whose name ends in ".hdx" (compared as written),
// newest modification first, then by name: when the store cannot load them
// all, the theme the user imported or fetched last is kept, and the same
// files are kept at every start. File-system errors are raised with the
// operation names "directory_iterator::directory_iterator" and
// "directory_iterator::operator++".
std::vector<std::filesystem::path> theme_files_in_load_order(const std::filesystem::path& folder);

// uid → theme version of every theme file of the folder, from the files'
// heads; a file without a container head is left out, and of two files of
// one uid the higher version counts. No folder gives an empty map; other
// file-system errors are raised as by theme_files_in_load_order.
std::unordered_map<std::uint32_t, std::int32_t> theme_versions_on_disk(const std::filesystem::path& folder);

// Removes the temporary files of theme writes (".theme_<uid>.hdx.<letters>")
// that no live writer holds, in this process or another: what a process
// killed in the middle of a download or an import left. Returns how many.
std::size_t remove_abandoned_theme_temporaries(const std::filesystem::path& folder);

} // namespace vx1
