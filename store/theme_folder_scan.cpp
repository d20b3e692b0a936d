#include "store/theme_folder_scan.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "framework/files/file_path.h"
#include "framework/files/input_file.h"
#include "store/theme_acceptance.h"
#include "store/theme_folder_files.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

void report_skipped(const fs::path& path, const std::string& reason)
{
    std::cerr << "Theme file " << path_to_utf8(path) << " is skipped: " << reason << '\n';
}

std::int32_t as_version(std::uint32_t version)
{
    constexpr auto largest = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(version, largest));
}

} // namespace

void theme_folder_scan::leave_out_beyond(std::size_t count)
{
    while (loaded.size() > count) {
        const loaded_theme& last = loaded.back();
        left_out.push_back({last.path, true, last.theme->get_uuid(), as_version(last.theme->get_version())});
        loaded.pop_back();
    }
}

theme_folder_scan scan_theme_folder(const fs::path& folder, std::size_t max_themes, std::uint64_t max_bytes)
{
    theme_folder_scan scan;
    std::unordered_set<std::uint32_t> uids;
    std::uint64_t bytes = 0;
    for (const theme_folder_file& file : theme_files_in_load_order(folder)) {
        // Opened without waiting: a folder or a FIFO is skipped, never read.
        input_file_stream in(file.path);
        if (!in) {
            report_skipped(file.path, in.file().reason());
            continue;
        }
        const std::uint64_t size = in.file().size();
        if (size > tintset_file_serializer_v1::file_size_limit) {
            report_skipped(file.path, "it is larger than " +
                                          std::to_string(tintset_file_serializer_v1::file_size_limit / mebibyte) +
                                          " MiB.");
            continue;
        }
        if (scan.loaded.size() == max_themes || size > max_bytes - bytes) {
            // Only the head is read: what to fetch counts this file as the
            // theme it names, and an older file of a loaded uid is no loss.
            theme_folder_scan::left_out_file left{file.path};
            std::uint32_t version = 0;
            left.has_head = tintset_file_serializer_v1::read_identity_from_path(file.path, left.uid, version);
            left.version = as_version(version);
            if (!left.has_head || !uids.count(left.uid))
                scan.left_out.push_back(std::move(left));
            continue;
        }
        // Counted as read, kept or not: the limit bounds the work too.
        bytes += size;
        auto theme = std::make_shared<tintset_v1>();
        if (!tintset_file_serializer_v1::read_theme_from_stream(*theme, in)) {
            report_skipped(file.path, "it is no theme container.");
            continue;
        }
        // Imports and downloads refuse such a theme; a file of it put into
        // the folder by other means is no better.
        if (const std::string refusal = theme_refusal(*theme); !refusal.empty()) {
            report_skipped(file.path, refusal + ".");
            continue;
        }
        // Files come newest first: this uid's theme is loaded already.
        if (!uids.insert(theme->get_uuid()).second)
            continue;
        scan.loaded.push_back({std::move(theme), file.path});
    }
    return scan;
}

} // namespace vx1
