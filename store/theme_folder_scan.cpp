#include "store/theme_folder_scan.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>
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

// A theme file with the uid and version its head names (none when it has no
// container head), and the uid's place among the folder's files.
struct headed_file {
    fs::path path;
    bool has_head = false;
    std::uint32_t uid = 0;
    std::int32_t version = 0;
    fs::file_time_type modified;
    // Files of one uid share it: the load-order place of the uid's first
    // file. A file without a head is a group of its own.
    std::size_t group = 0;
};

// The files of each uid together, where the uid's first file stands in load
// order, the most recently changed first (the user's first at equal times):
// which uids are loaded is decided by load order, which file of a uid by
// its age alone.
std::vector<headed_file> files_by_uid(const std::vector<theme_folder_file>& files)
{
    std::vector<headed_file> headed;
    headed.reserve(files.size());
    std::unordered_map<std::uint32_t, std::size_t> first_of_uid;
    for (const theme_folder_file& file : files) {
        headed_file each;
        each.path = file.path;
        std::uint32_t version = 0;
        each.has_head = tintset_file_serializer_v1::read_identity_from_path(file.path, each.uid, version);
        each.version = as_version(version);
        std::error_code ec;
        // A file whose time cannot be read sorts last among its uid's.
        each.modified = fs::last_write_time(file.path, ec);
        if (ec)
            each.modified = fs::file_time_type::min();
        each.group = headed.size();
        if (each.has_head)
            each.group = first_of_uid.emplace(each.uid, each.group).first->second;
        headed.push_back(std::move(each));
    }
    std::stable_sort(headed.begin(), headed.end(), [](const headed_file& a, const headed_file& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.modified > b.modified;
    });
    return headed;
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
    const std::vector<headed_file> files = files_by_uid(theme_files_in_load_order(folder));
    for (std::size_t first = 0, end = 0; first < files.size(); first = end) {
        end = first + 1;
        while (end < files.size() && files[end].group == files[first].group)
            ++end;
        bool won = false;
        for (std::size_t at = first; at < end; ++at) {
            const headed_file& file = files[at];
            if (won) {
                auto [known, added] = scan.passed_over_versions.emplace(file.uid, file.version);
                if (!added)
                    known->second = std::max(known->second, file.version);
                continue;
            }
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
                // The uid is left out whole: the limits decide which themes
                // are loaded, never which file of one. What to fetch counts
                // these files as the themes their heads name.
                for (; at < end; ++at)
                    scan.left_out.push_back({files[at].path, files[at].has_head, files[at].uid, files[at].version});
                break;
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
            // A file changed since its head was read may name a uid loaded
            // already.
            if (!uids.insert(theme->get_uuid()).second)
                continue;
            scan.loaded.push_back({std::move(theme), file.path});
            won = true;
        }
    }
    return scan;
}

} // namespace vx1
