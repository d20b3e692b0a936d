// The current theme as the editor sees it: reading, selecting, importing and
// taking in downloaded themes.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "framework/files/file_path.h"
#include "framework/host.h"
#include "framework/localized_text.h"
#include "store/theme_folder_problem.h"
#include "theme/effect/huedial.h"
#include "theme/effect/theme_folder_intake.h"
#include "theme/effect/vault.h"

namespace vx1 {

namespace {

// The import hands back both languages; picking one directly keeps a message
// whole even when it quotes a path or name with an unbalanced brace.
std::string in_language(int language, const std::string& en, const std::string& de)
{
    return language == language_german ? de : en;
}

// Writes the theme into the app-data theme folder; otherwise error says
// why, naming the folder (one that cannot be made included).
bool store_imported_theme(const std::shared_ptr<const tintset_v1>& theme, int language, std::string& error)
{
    const std::filesystem::path folder = huedial_vault::get_huedial_appdata_folder_path();
    const std::string folder_text = path_to_utf8(folder);
    std::error_code problem;
    try {
        if (huedial_vault::store_theme_in_appdata(theme))
            return true;
        // The write says only that it failed; a folder that cannot be
        // entered is the usual reason, and the system is asked.
        const std::filesystem::directory_iterator listing(folder, problem);
    } catch (const std::filesystem::filesystem_error& failure) {
        problem = failure.code();
    }
    if (!problem) {
        error = in_language(
            language, fmt::format("The theme could not be saved in the theme folder {0}.", folder_text),
            fmt::format("Die Theme konnte nicht im Theme-Ordner {0} gespeichert werden.", folder_text));
    } else {
        const bool taken = theme_folder_taken(folder);
        const std::string reason = theme_folder_problem(folder, problem);
        error = in_language(
            language,
            fmt::format("The theme could not be saved in the theme folder {0}: {1}.", folder_text, reason),
            fmt::format("Die Theme konnte nicht im Theme-Ordner {0} gespeichert werden: {1}.", folder_text,
                        taken ? "er ist kein Ordner" : reason));
    }
    return false;
}

} // namespace

std::shared_ptr<const tintset_v1> huedial::current_theme_copy()
{
    const std::lock_guard lock(theme_mutex);
    return current_theme;
}

void huedial::set_current_theme(std::shared_ptr<const tintset_v1> theme)
{
    const std::lock_guard lock(theme_mutex);
    current_theme = std::move(theme);
}

theme_background huedial::get_current_background_data()
{
    theme_background background;
    background.theme = current_theme_copy();
    if (background.theme) {
        background.data = background.theme->get_background_raw_data();
        background.size = background.theme->get_background_raw_data_length();
    }
    return background;
}

std::string huedial::get_current_theme_name()
{
    const std::lock_guard lock(theme_mutex);
    return current_theme ? current_theme->get_name() : std::string();
}

std::uint32_t huedial::get_current_theme_uid()
{
    const std::lock_guard lock(theme_mutex);
    return current_theme ? current_theme->get_uuid() : 0;
}

void huedial::select_theme(std::uint32_t uid)
{
    set_current_theme(get_vault()->get_theme_collection()->get_theme_by_uid(uid));
}

bool huedial::select_available_theme(std::uint32_t uid)
{
    auto theme = get_vault()->get_theme_collection()->get_theme_by_uid(uid);
    if (!theme)
        return false;
    set_current_theme(std::move(theme));
    return true;
}

bool huedial::is_theme_available(std::uint32_t uid)
{
    return get_vault()->get_theme_collection()->get_theme_by_uid(uid) != nullptr;
}

bool huedial::import_and_store_theme(const std::string& folder, imported_theme& result, std::string& error)
{
    const std::shared_ptr<ihost_v1> host = get_host();
    if (!host)
        return false;
    const int language = host->get_language();

    std::shared_ptr<tintset_v1> theme;
    try {
        std::string en;
        std::string de;
        theme = huedial_vault::import_theme_from_folder(folder, en, de);
        error = in_language(language, en, de);
    } catch (...) {
        theme.reset();
        error = get_localized_text(language, "{en:Unexpected error.}{de:Unerwarteter Fehler.}");
    }
    if (!theme)
        return false;

    const std::shared_ptr<huedial_vault> vault = get_vault();
    const std::int32_t server_version = vault->get_server_version_of_theme(theme->get_uuid());
    const std::uint32_t local_version = theme->get_version();
    if (local_version >= static_cast<std::uint32_t>(server_version)) {
        // Kept only in memory, the theme would be gone at the next start.
        if (!store_imported_theme(theme, language, error))
            return false;
        vault->get_theme_collection()->add_or_replace_theme(theme);
        result.name = theme->get_name();
        result.uid = theme->get_uuid();
        return true;
    }

    // A local copy older than the server's would be replaced by the next download.
    const std::string en = fmt::format(
        "Version of theme on server ({0}) is greater than local version ({1}). This is not allowed.",
        server_version, local_version);
    const std::string de = fmt::format(
        "Die Version der Theme auf dem Server ({0}) ist ist größer als die lokale version ({1}). "
        "Das darf nicht sein.",
        server_version, local_version);
    error = in_language(language, en, de);
    return false;
}

void huedial::start_theme_downloads()
{
    const std::shared_ptr<huedial_vault> vault = get_vault();
    const auto self = std::static_pointer_cast<huedial>(shared_from_this());

    // The routine is kept by the store's download client. Holding the store or
    // the component strongly there would keep both alive past unload (and could
    // make the download thread destroy the store that joins it), so it holds
    // them weakly; the downloaded files still reach the collection when this
    // component has gone.
    const std::weak_ptr<huedial> weak_self = self;
    const std::weak_ptr<huedial_vault> weak_vault = vault;
    auto done = [weak_self, weak_vault]() {
        if (const auto component = weak_self.lock()) {
            component->on_themes_downloaded();
        } else if (const auto store = weak_vault.lock()) {
            take_in_theme_folder(*store);
        }
    };

    done();
    vault->download_themes(theme_server_base_url, done);
}

void huedial::on_themes_downloaded()
{
    take_in_theme_folder(*get_vault());
    if (!get_view())
        return;
    // A newly downloaded version of the current theme replaces it.
    if (const auto theme = current_theme_copy())
        select_available_theme(theme->get_uuid());
    request_view_refresh(true);
}

} // namespace vx1
