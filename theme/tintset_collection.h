#pragma once
// Every theme the process knows, keyed by uid, plus the default (built-in)
// theme. Host threads and the theme download thread use it at once, so the
// maps sit behind a shared mutex.
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "theme/tintset.h"

namespace vx1 {

class tintset_collection_v1 {
public:
    using theme_ptr = std::shared_ptr<const tintset_v1>;
    using name_map = std::unordered_map<std::uint32_t, std::string>;
    using version_map = std::unordered_map<std::uint32_t, std::int32_t>;

    tintset_collection_v1() = default;
    tintset_collection_v1(const tintset_collection_v1&) = delete;
    tintset_collection_v1& operator=(const tintset_collection_v1&) = delete;

    // The theme of that uid; the default theme when only it has the uid;
    // otherwise empty.
    theme_ptr get_theme_by_uid(std::uint32_t uid) const;
    theme_ptr get_default_theme() const;

    void add_or_replace_theme(const theme_ptr& theme);
    void set_default_theme(const theme_ptr& theme);
    void remove_theme(std::uint32_t uid);

    // Consistent snapshots taken under the shared lock: the download thread
    // may add themes while the editor or the store reads these.
    name_map get_theme_names_with_uid() const;
    version_map get_theme_uids_with_versions() const;

private:
    // Enters the theme's name and version; the caller holds the exclusive lock.
    void list_locked(const tintset_v1& theme);

    std::unordered_map<std::uint32_t, theme_ptr> themes;
    name_map names;
    version_map versions;
    theme_ptr default_theme;
    mutable std::shared_mutex mutex;
};

} // namespace vx1
