#include "store/theme_folder_files.h"

#include <algorithm>
#include <limits>
#include <string>
#include <system_error>

#include "framework/files/file_lock.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {

namespace fs = std::filesystem;

namespace {

using name_text = fs::path::string_type;

name_text native_text(const char* ascii)
{
    return name_text(ascii, ascii + std::char_traits<char>::length(ascii));
}

bool ends_with(const name_text& name, const name_text& ending)
{
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// The file layer names a temporary file "." + the target's name + "." +
// letters; theme files are "theme_<8 hex digits>.hdx".
bool is_theme_temporary(const name_text& name)
{
    static const name_text prefix = native_text(".theme_");
    static const name_text middle = native_text(".hdx.");
    constexpr std::size_t uid_digits = 8;
    return name.size() > prefix.size() + uid_digits + middle.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(prefix.size() + uid_digits, middle.size(), middle) == 0;
}

template <typename Visit>
void for_each_entry(const fs::path& folder, Visit visit)
{
    std::error_code ec;
    fs::directory_iterator entry(folder, ec);
    if (ec)
        throw fs::filesystem_error("directory_iterator::directory_iterator", folder, ec);
    for (; !ec && entry != fs::directory_iterator(); entry.increment(ec))
        visit(*entry);
    if (ec)
        throw fs::filesystem_error("directory_iterator::operator++", folder, ec);
}

} // namespace

std::vector<fs::path> theme_files_in_load_order(const fs::path& folder)
{
    static const name_text extension = native_text(".hdx");
    struct candidate {
        fs::path path;
        fs::file_time_type modified;
    };
    std::vector<candidate> found;
    for_each_entry(folder, [&](const fs::directory_entry& entry) {
        if (!ends_with(entry.path().filename().native(), extension))
            return;
        std::error_code ec;
        // A file whose time cannot be read sorts last; it is still tried.
        fs::file_time_type modified = entry.last_write_time(ec);
        if (ec)
            modified = fs::file_time_type::min();
        found.push_back({entry.path(), modified});
    });
    std::sort(found.begin(), found.end(), [](const candidate& a, const candidate& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.path.filename().native() < b.path.filename().native();
    });
    std::vector<fs::path> paths;
    paths.reserve(found.size());
    for (candidate& file : found)
        paths.push_back(std::move(file.path));
    return paths;
}

std::unordered_map<std::uint32_t, std::int32_t> theme_versions_on_disk(const fs::path& folder)
{
    std::unordered_map<std::uint32_t, std::int32_t> versions;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return versions;
    for (const fs::path& path : theme_files_in_load_order(folder)) {
        std::uint32_t uid = 0;
        std::uint32_t version = 0;
        if (!tintset_file_serializer_v1::read_identity_from_path(path, uid, version))
            continue;
        const auto as_version = static_cast<std::int32_t>(
            std::min<std::uint32_t>(version, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
        auto [known, added] = versions.emplace(uid, as_version);
        if (!added)
            known->second = std::max(known->second, as_version);
    }
    return versions;
}

std::size_t remove_abandoned_theme_temporaries(const fs::path& folder)
{
    std::size_t removed = 0;
    for_each_entry(folder, [&](const fs::directory_entry& entry) {
        if (is_theme_temporary(entry.path().filename().native()) && files::remove_if_abandoned(entry.path()))
            ++removed;
    });
    return removed;
}

} // namespace vx1
