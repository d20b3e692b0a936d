// Theme downloads of the store: one download client, for one theme server
// at a time.
#include <utility>

#include "store/huedial_vault.h"

#include <filesystem>
#include <mutex>

#include "framework/files/file_path.h"
#include "store/huedial_web_client.h"
#include "store/theme_folder_files.h"
#include "store/theme_folder_problem.h"

namespace vx1 {

namespace {

constexpr const char* manifest_path = "/manifest.json";

} // namespace

huedial_vault::huedial_vault() = default;

huedial_vault::~huedial_vault() = default;

huedial_vault::huedial_vault(huedial_vault&& other) noexcept : web_client(std::move(other.web_client))
{
    const std::lock_guard lock(other.collection_mutex);
    collection = std::move(other.collection);
}

huedial_vault& huedial_vault::operator=(huedial_vault&& other) noexcept
{
    if (this == &other)
        return *this;
    const std::scoped_lock lock(collection_mutex, other.collection_mutex);
    collection = std::move(other.collection);
    web_client = std::move(other.web_client);
    return *this;
}

bool huedial_vault::download_themes(const std::string& base_url, std::function<void()> done)
{
    if (!web_client || web_client->get_base_url() != base_url) {
        init_web_client(base_url);
        web_client->set_manifest_url(base_url + manifest_path);
    }
    // The files on disk decide, loaded or not: a theme the collection left
    // out at its cap is no missing theme. The collection adds what has no
    // file (the built-in theme).
    tintset_collection_v1::version_map local_versions = get_theme_collection()->get_theme_uids_with_versions();
    const std::filesystem::path folder = get_huedial_appdata_folder_path();
    try {
        for (const auto& [uid, version] : theme_versions_on_disk(folder)) {
            auto [known, added] = local_versions.emplace(uid, version);
            if (!added && known->second < version)
                known->second = version;
        }
    } catch (const std::filesystem::filesystem_error& error) {
        say_theme_folder_not_used(folder, error.code());
    }
    web_client->schedule_theme_download(local_versions, true, std::move(done));
    return web_client->are_themes_downloading();
}

float huedial_vault::get_download_percentage()
{
    return web_client ? web_client->get_download_themes_percentage() : -1.0f;
}

void huedial_vault::stop_download_themes()
{
    if (!web_client)
        return;
    web_client->stop_download();
    web_client->wait_for_download();
}

std::int32_t huedial_vault::get_server_version_of_theme(std::uint32_t uid)
{
    return web_client ? web_client->get_server_version_of_theme(uid) : 0;
}

void huedial_vault::release_web_client()
{
    stop_download_themes();
    web_client.reset();
}

void huedial_vault::init_web_client(const std::string& base_url)
{
    // The client held before stops and joins its thread as it goes.
    web_client = std::make_unique<huedial_web_client_v1>();
    web_client->init(base_url, initial_manifest_name, path_to_utf8(get_huedial_appdata_folder_path()));
}

} // namespace vx1
