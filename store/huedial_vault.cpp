// The theme store: built-in theme, app-data theme folder and LUT loading.
// Theme downloads (and the store's life, which ends its download client's)
// are in huedial_vault_downloads.cpp, folder import in theme_folder_import.cpp.
#include "store/huedial_vault.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <mutex>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "framework/byte_vector.h"
#include "framework/files/file_path.h"
#include "framework/string_utils.h"
#include "framework/utils.h"
#include "store/lut_files.h"
#include "store/theme_folder_files.h"
#include "store/theme_folder_scan.h"
#include "theme/lut_data.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {

namespace {

constexpr const char* theme_file_prefix = "theme_";
constexpr const char* theme_file_extension = ".hdx";
constexpr unsigned theme_lut_edge = tintset_v1::LUTDIM;

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

// The part of a file name after its last dot; the whole name without a dot.
std::string lut_file_extension(const std::string& file_name)
{
    const std::size_t dot = file_name.rfind('.');
    return to_lower(dot == std::string::npos ? file_name : file_name.substr(dot + 1));
}

} // namespace

std::shared_ptr<tintset_collection_v1> huedial_vault::get_theme_collection()
{
    // Host threads may attach effects at the same time: the first one builds
    // the collection whole, default theme included, before anyone sees it.
    const std::lock_guard lock(collection_mutex);
    if (!collection) {
        auto made = std::make_shared<tintset_collection_v1>();
        made->set_default_theme(import_theme_from_resources(builtin_theme_resource));
        collection = std::move(made);
    }
    return collection;
}

std::shared_ptr<tintset_v1> huedial_vault::import_theme_from_resources(const std::string& resource_name)
{
    byte_vector bytes;
    if (!get_utils()->load_resource_data(resource_name, bytes))
        return nullptr;
    auto theme = std::make_shared<tintset_v1>();
    if (!tintset_file_serializer_v1::read_theme_from_vector(*theme, bytes, 0))
        return nullptr;
    return theme;
}

bool huedial_vault::store_theme_in_appdata(const std::shared_ptr<const tintset_v1>& theme)
{
    if (!theme)
        return false;
    const std::filesystem::path folder = get_huedial_appdata_folder_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw std::filesystem::filesystem_error("create_directories", folder, ec);
    const std::string file_name = tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(
        theme->get_uuid(), theme_file_prefix, theme_file_extension);
    const std::filesystem::path path = folder / path_from_utf8(file_name);
    if (!tintset_file_serializer_v1::write_theme_to_path(*theme, path))
        return false;
    // Written by the user's hand now, also where a download stood before.
    std::string reason;
    if (!remove_downloaded_mark(path, reason))
        std::cerr << "Theme file " << path_to_utf8(path) << " keeps the mark of a download: " << reason << '\n';
    return true;
}

void huedial_vault::fill_theme_collection_from_appdata()
{
    const std::filesystem::path folder = get_huedial_appdata_folder_path();
    const std::shared_ptr<tintset_collection_v1> themes = get_theme_collection();
    // Two fills at once (an attach and the end of a download pass) would
    // each count the other's themes in or out.
    const std::lock_guard lock(scan_mutex);

    std::error_code ec;
    const bool present = std::filesystem::exists(folder, ec);
    if (ec)
        throw std::filesystem::filesystem_error("exists", folder, ec);
    if (!present)
        return;

    // A download or an import cut by a killed process left its temporary
    // file; a transfer of a live process holds its own and is left alone.
    if (const std::size_t removed = remove_abandoned_theme_temporaries(folder))
        std::cerr << "Theme folder " << path_to_utf8(folder) << ": removed " << removed
                  << " temporary file(s) of interrupted downloads or imports." << '\n';

    // Only names ending in ".hdx": a temporary file of a write in progress
    // (".theme_<uid>.hdx.huedial-<letters>") is never read half-written.
    theme_folder_scan scan = scan_theme_folder(folder, max_themes_loaded, max_theme_bytes_loaded);

    // The collection's themes that no file of this scan stands for (a file
    // removed or spoilt since it was loaded) stay as they are, and count
    // against the cap: each fill would otherwise only add.
    std::unordered_set<std::uint32_t> on_disk;
    for (const auto& loaded : scan.loaded)
        on_disk.insert(loaded.theme->get_uuid());
    for (const auto& left : scan.left_out) {
        if (left.has_head)
            on_disk.insert(left.uid);
    }
    const auto builtin = themes->get_default_theme();
    std::size_t held = 0;
    for (const auto& [uid, name] : themes->get_theme_names_with_uid()) {
        if (!on_disk.count(uid) && themes->get_theme_by_uid(uid) != builtin)
            ++held;
    }
    scan.leave_out_beyond(max_themes_loaded - std::min(held, max_themes_loaded));

    std::unordered_set<std::uint32_t> loaded_uids;
    for (auto& loaded : scan.loaded) {
        loaded_uids.insert(loaded.theme->get_uuid());
        themes->add_or_replace_theme(std::move(loaded.theme));
    }
    tintset_collection_v1::version_map versions_left_out = std::move(scan.passed_over_versions);
    std::unordered_set<std::uint32_t> removed;
    for (const auto& left : scan.left_out) {
        if (!left.has_head)
            continue;
        auto [known, added] = versions_left_out.emplace(left.uid, left.version);
        if (!added)
            known->second = std::max(known->second, left.version);
        if (loaded_uids.count(left.uid) || !removed.insert(left.uid).second)
            continue;
        if (themes->get_theme_by_uid(left.uid) != builtin) {
            themes->remove_theme(left.uid);
            // Removing a uid takes the built-in theme's name and version
            // with it when the two share the uid.
            if (builtin && builtin->get_uuid() == left.uid)
                themes->set_default_theme(builtin);
        }
    }
    left_out_versions.swap(versions_left_out);

    if (!scan.left_out.empty()) {
        std::cerr << "Theme folder " << path_to_utf8(folder) << ": at most " << max_themes_loaded << " themes and "
                  << max_theme_bytes_loaded / mebibyte
                  << " MiB are loaded, the user's own before downloaded ones, each the most recently changed first; "
                  << scan.left_out.size() << " theme file(s) were left out:";
        const char* separator = " ";
        for (const auto& left : scan.left_out) {
            std::cerr << separator << path_to_utf8(left.path.filename());
            separator = ", ";
        }
        std::cerr << "." << '\n';
    }
}

std::string huedial_vault::get_current_timestamp()
{
    // ctime's buffer and the time-zone data it reads are shared by the process.
    static std::mutex ctime_mutex;
    const std::time_t now = std::time(nullptr);
    std::string text;
    {
        std::lock_guard<std::mutex> lock(ctime_mutex);
        if (const char* formatted = std::ctime(&now))
            text = formatted;
    }
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::filesystem::path huedial_vault::get_huedial_appdata_folder_path()
{
    const std::string vendor_folder = get_utils()->get_appdata_folder();
    // No app-data folder, no theme folder: a relative one would be read and
    // written in whatever folder the host runs in.
    if (vendor_folder.empty())
        return {};
    return path_from_utf8(vendor_folder) / path_from_utf8(theme_folder_name);
}

std::shared_ptr<lut_argb<32>> huedial_vault::load_lut_file(const std::string& folder, const std::string& file)
{
    const std::string extension = lut_file_extension(file);
    const bool is_3dl = extension == "3dl";
    if (!is_3dl && extension != "cube")
        return nullptr;

    const std::string path = path_to_utf8(path_from_utf8(folder) / path_from_utf8(file));
    bool success = false;
    const lut_data table = is_3dl ? read_3dl_lut(path, &success) : read_cube_lut(path, &success);
    if (!success)
        return nullptr;

    auto resampled = std::make_shared<lut_argb<32>>(lut_init::identity);
    for (unsigned r = 0; r < theme_lut_edge; ++r)
        for (unsigned g = 0; g < theme_lut_edge; ++g)
            for (unsigned b = 0; b < theme_lut_edge; ++b)
                resampled->cells[lut_argb<32>::index_of(r, g, b)] = table.sample_grid32(r, g, b);
    return resampled;
}

} // namespace vx1
