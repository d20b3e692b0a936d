#pragma once
// One scan of the app-data theme folder: which theme files it loads, within
// its limits, and which it leaves out or skips.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "theme/tintset.h"

namespace vx1 {

struct theme_folder_scan {
    struct loaded_theme {
        std::shared_ptr<tintset_v1> theme;
        std::filesystem::path path;
    };
    // A file not loaded for the limits, with the uid and version its head
    // names (none when it has no container head).
    struct left_out_file {
        std::filesystem::path path;
        bool has_head = false;
        std::uint32_t uid = 0;
        std::int32_t version = 0;
    };
    // One theme per uid, in load order: the user's before downloaded ones.
    std::vector<loaded_theme> loaded;
    std::vector<left_out_file> left_out;
    // Of a loaded uid, the highest version its other files name in their
    // heads (a newer file of the uid won): on disk all the same.
    std::unordered_map<std::uint32_t, std::int32_t> passed_over_versions;

    // Leaves out the last loaded themes until at most count remain.
    void leave_out_beyond(std::size_t count);
};

// Reads the folder's theme files until max_themes themes or max_bytes of
// theme files are loaded, each uid in turn as its first file comes in load
// order (theme_folder_files.h), so the limits leave out downloaded themes
// before the user's. Of the files of one uid the most recently changed that
// reads whole and is fit to keep wins, whoever made it; a file that cannot
// be read, holds no theme container or a theme unfit to keep is skipped and
// named with the reason on the standard error stream.
// File-system errors of the listing are raised as by
// theme_files_in_load_order.
theme_folder_scan scan_theme_folder(const std::filesystem::path& folder, std::size_t max_themes,
                                    std::uint64_t max_bytes);

} // namespace vx1
