/*
 * Keeps themes by uid behind one shared mutex. Lookups and snapshots take the shared lock; adding,
 * replacing, setting the default and removing take the exclusive one. Each add and each default
 * update also records the theme's name and version in side maps through list_locked, and the two
 * snapshot getters copy those maps out.
 */
#include "theme/tintset_collection.h"

#include <mutex>

namespace vx1 {

tintset_collection_v1::theme_ptr tintset_collection_v1::get_theme_by_uid(std::uint32_t uid) const
{
    std::shared_lock lock(mutex);
    if (auto found = themes.find(uid); found != themes.end())
        return found->second;
    // The default theme is consulted only when the map holds no theme with that uid.
    if (default_theme && default_theme->get_uuid() == uid)
        return default_theme;
    return nullptr;
}

void tintset_collection_v1::add_or_replace_theme(const theme_ptr& theme)
{
    if (!theme)
        return;
    std::unique_lock lock(mutex);
    themes[theme->get_uuid()] = theme;
    // Runs under the lock taken above, as list_locked requires.
    list_locked(*theme);
}

tintset_collection_v1::theme_ptr tintset_collection_v1::get_default_theme() const
{
    std::shared_lock lock(mutex);
    return default_theme;
}

void tintset_collection_v1::set_default_theme(const theme_ptr& theme)
{
    if (!theme)
        return;
    std::unique_lock lock(mutex);
    default_theme = theme;
    list_locked(*theme);
}

void tintset_collection_v1::list_locked(const tintset_v1& theme)
{
    names[theme.get_uuid()] = theme.get_name();
    versions[theme.get_uuid()] = static_cast<std::int32_t>(theme.get_version());
}

void tintset_collection_v1::remove_theme(std::uint32_t uid)
{
    std::unique_lock lock(mutex);
    // default_theme is left in place, so get_theme_by_uid still returns it for its own uid after
    // removal.
    themes.erase(uid);
    names.erase(uid);
    versions.erase(uid);
}

tintset_collection_v1::name_map tintset_collection_v1::get_theme_names_with_uid() const
{
    std::shared_lock lock(mutex);
    return names;
}

tintset_collection_v1::version_map tintset_collection_v1::get_theme_uids_with_versions() const
{
    std::shared_lock lock(mutex);
    return versions;
}

} // namespace vx1
