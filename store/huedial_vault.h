#pragma once
// The process-wide theme store: owns the one theme collection (with the
// built-in theme as its default) and the one theme download client, and
// brings themes in from the plug-in's resources, the app-data theme folder,
// the theme server and theme.json folders.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "theme/lut_argb.h"
#include "theme/tintset.h"
#include "theme/tintset_collection.h"

namespace vx1 {

class huedial_web_client_v1;

class huedial_vault {
public:
    // Name of the built-in theme resource of the plug-in module.
    static constexpr const char* builtin_theme_resource = "theme_00000001.hdx";
    // Folder inside the vendor's app-data folder that holds theme containers.
    static constexpr const char* theme_folder_name = "Huedial";
    // Name handed to the download client's init; download_themes replaces the
    // manifest URL it makes at once.
    static constexpr const char* initial_manifest_name = "ZobTxaLu";
    // What one scan of the app-data theme folder loads at most, so that a
    // folder of many themes cannot fill every process's memory: far more
    // than a user collects (a usual theme is about 3 MB on disk).
    static constexpr std::size_t max_themes_loaded = 64;
    static constexpr std::uint64_t max_theme_bytes_loaded = std::uint64_t{256} << 20;
    // Largest files a theme folder import reads: a theme.json of thousands
    // of entries, and a wheel image (some 80 KB as a PNG) of any sensible
    // size. Larger ones are reported as files that cannot be read.
    static constexpr std::uint64_t theme_description_size_limit = std::uint64_t{1} << 20;
    static constexpr std::uint64_t background_size_limit = std::uint64_t{16} << 20;

    huedial_vault();
    ~huedial_vault();
    huedial_vault(const huedial_vault&) = delete;
    huedial_vault& operator=(const huedial_vault&) = delete;
    huedial_vault(huedial_vault&& other) noexcept;
    huedial_vault& operator=(huedial_vault&& other) noexcept;

    // Made on first use with the built-in theme as default, and handed out
    // only once complete (thread-safe); the same collection afterwards.
    std::shared_ptr<tintset_collection_v1> get_theme_collection();

    // Builds a theme from a folder holding theme.json, its background image
    // and LUT files. On failure returns empty and replaces both messages.
    static std::shared_ptr<tintset_v1> import_theme_from_folder(std::string folder, std::string& message_en,
                                                                std::string& message_de);
    // Empty when the resource is missing or is not a readable theme container.
    static std::shared_ptr<tintset_v1> import_theme_from_resources(const std::string& resource_name);
    // Writes theme_<uid>.hdx into the app-data theme folder, making the folder
    // first (std::filesystem::filesystem_error "create_directories" when that
    // fails), as the user's own theme. False, with the file as it was, when
    // the theme was not written.
    static bool store_theme_in_appdata(const std::shared_ptr<const tintset_v1>& theme);
    // Removes what killed writers left in the app-data theme folder, then
    // loads its readable *.hdx files that are fit to keep, up to the limits
    // above: the user's own before downloaded ones, each the most recently
    // changed first. The collection's themes never pass the count: a theme
    // loaded earlier whose file is now left out leaves it. Which files were
    // left out, and every file skipped, is said on the standard error
    // stream. Of the files of one uid the most recently changed good one
    // wins, whoever made it. File-system errors ("exists",
    // "directory_iterator::directory_iterator",
    // "directory_iterator::operator++") reach the caller.
    void fill_theme_collection_from_appdata();

    // ---- theme downloads (store/huedial_vault_downloads.cpp)
    // True when a download thread is running after the call.
    bool download_themes(const std::string& base_url, std::function<void()> done);
    // −1 without a client or while no download runs, else 0..100.
    float get_download_percentage();
    // Stops the download thread and waits for it; never call it on that thread.
    void stop_download_themes();
    // The version the theme server lists for the uid, 0 when none.
    std::int32_t get_server_version_of_theme(std::uint32_t uid);
    void init_web_client(const std::string& base_url);
    // Stops the download thread, waits for it and frees the client with its
    // transfer handle; the next download_themes makes a new one. The host
    // adapters call it before the module can be unloaded: left to the
    // module's static destructors, the wait would run under the loader lock.
    void release_web_client();

    // Local time as ctime text without its line break ("Sun Dec 13 12:07:09 2026").
    static std::string get_current_timestamp();
    // The vendor's app-data folder joined with "Huedial"; empty when there is
    // no app-data folder (no theme is then read or stored).
    static std::filesystem::path get_huedial_appdata_folder_path();

    // Loads folder/file as a .cube or .3dl file (chosen by the extension, in
    // any letter case) resampled to 32 points. Empty for another extension,
    // a file that cannot be opened or a failed read; reader exceptions pass
    // through.
    static std::shared_ptr<lut_argb<32>> load_lut_file(const std::string& folder, const std::string& file);

private:
    std::shared_ptr<tintset_collection_v1> collection;
    std::unique_ptr<huedial_web_client_v1> web_client;
    // Guards the first build of the collection; each store has its own.
    std::mutex collection_mutex;
    // One fill at a time; guards what the last one left out.
    std::mutex scan_mutex;
    // uid → the highest version of the theme files the last fill did not
    // load (left out for the cap, or passed over for a more recently
    // changed file of their uid):
    // installed all the same, so not fetched again.
    tintset_collection_v1::version_map left_out_versions;
};

} // namespace vx1
