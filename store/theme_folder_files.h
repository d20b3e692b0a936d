#pragma once
// What the app-data theme folder holds: the theme files in the order the
// store loads them, the marks that tell downloaded ones from the user's, and
// the temporary files that killed writers left behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vx1 {

// A theme file of the folder, and whether the download client installed it
// (its mark lies beside it). Every other theme file is the user's: imported,
// copied in by hand, or written by an earlier version, which left no marks.
struct theme_folder_file {
    std::filesystem::path path;
    bool downloaded = false;
};

// Every entry of the folder whose name ends in ".hdx" (compared as written),
// the user's files before downloaded ones, each group newest modification
// first, then by name: when the store cannot load them all, downloads give
// way before the user's own themes, the theme fetched last is kept, and the
// same files are kept at every start. File-system errors are raised with the
// operation names "directory_iterator::directory_iterator" and
// "directory_iterator::operator++".
std::vector<theme_folder_file> theme_files_in_load_order(const std::filesystem::path& folder);

// The mark of a downloaded theme file: an empty file named after it with
// ".downloaded" added, which no scan reads as a theme.
std::filesystem::path downloaded_mark_path(const std::filesystem::path& theme_file);
// Leaves the mark beside a theme file the download client installed; false,
// with the reason, when it cannot be written.
bool leave_downloaded_mark(const std::filesystem::path& theme_file, std::string& reason);
// The theme file is the user's now; false, with the reason, when its mark
// stays.
bool remove_downloaded_mark(const std::filesystem::path& theme_file, std::string& reason);

// Removes the temporary files of the writes of theme files and their marks
// (as the file layer names them, files/temporary_name.h) that no live writer
// holds, in this process or another: what a process killed in the middle of
// a download or an import left. Returns how many.
std::size_t remove_abandoned_theme_temporaries(const std::filesystem::path& folder);

} // namespace vx1
