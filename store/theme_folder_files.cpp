/*
 * Lists, marks and sweeps the theme folder. One error-raising directory walk feeds both the
 * load-order listing and the sweep of abandoned temporaries. The listing pairs each ".hdx" entry
 * with a sibling mark named after it plus ".downloaded", then sorts the entries. Marks are empty
 * files written through the locked whole-file writer and removed with a plain filesystem removal.
 * The sweep asks the file layer which file each temporary name would replace, and removes it only
 * when that target is a strictly formed theme file name or its mark.
 */
#include "store/theme_folder_files.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>

#include "framework/files/file_lock.h"
#include "framework/files/file_replacement.h"
#include "framework/files/file_system.h"
#include "framework/files/temporary_name.h"

namespace vx1 {

namespace fs = std::filesystem;

namespace {

using name_text = fs::path::string_type;

constexpr const char* downloaded_mark_ending = ".downloaded";

// Widens character by character into the native string type, so it is meant for ASCII literals
// only.
name_text native_text(const char* ascii)
{
    return name_text(ascii, ascii + std::char_traits<char>::length(ascii));
}

bool ends_with(const name_text& name, const name_text& ending)
{
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// Strict form: "theme_", exactly 8 lowercase hex digits, ".hdx". For example, "theme_0001e240.hdx"
// has 6+8+4 = 18 characters. Uppercase digits or any other length fail, although the load-order
// listing accepts any ".hdx" name.
bool is_theme_file_name(const name_text& name)
{
    static const name_text prefix = native_text("theme_");
    static const name_text extension = native_text(".hdx");
    constexpr std::size_t uid_digits = 8;
    const auto is_hex_digit = [](auto c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (name.size() != prefix.size() + uid_digits + extension.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const auto digits = name.begin() + static_cast<std::ptrdiff_t>(prefix.size());
    return std::all_of(digits, digits + uid_digits, is_hex_digit) && ends_with(name, extension);
}

// The temporary file of a write of a theme file ("theme_<8 hex digits>.hdx",
// by a download or an import) or of its mark, as the file layer names it.
bool is_theme_temporary(const name_text& name)
{
    static const name_text mark_ending = native_text(downloaded_mark_ending);
    const std::optional<files::temporary_target> target = files::target_of_temporary(name);
    if (!target)
        return false;
    // The target of a mark's temporary is "theme_xxxxxxxx.hdx.downloaded". Stripping the ending
    // lets the same theme-name rule judge it.
    name_text theme = target->kept;
    if (ends_with(theme, mark_ending))
        theme.resize(theme.size() - mark_ending.size());
    return is_theme_file_name(theme);
}

template <typename Visit>
void for_each_entry(const fs::path& folder, Visit visit)
{
    std::error_code ec;
    fs::directory_iterator entry(folder, ec);
    if (ec)
        throw fs::filesystem_error("directory_iterator::directory_iterator", folder, ec);
    // Steps with an error code, so a failed increment ends the loop before visit runs again and is
    // then raised instead of being skipped.
    for (; !ec && entry != fs::directory_iterator(); entry.increment(ec))
        visit(*entry);
    if (ec)
        throw fs::filesystem_error("directory_iterator::operator++", folder, ec);
}

} // namespace

std::vector<theme_folder_file> theme_files_in_load_order(const fs::path& folder)
{
    static const name_text extension = native_text(".hdx");
    static const name_text mark_ending = native_text(downloaded_mark_ending);
    struct candidate {
        theme_folder_file file;
        fs::file_time_type modified;
    };
    std::vector<candidate> found;
    std::unordered_set<name_text> marks;
    for_each_entry(folder, [&](const fs::directory_entry& entry) {
        const name_text name = entry.path().filename().native();
        // Marks are gathered during the walk and matched afterwards, because the directory may
        // list a mark before its theme file.
        if (ends_with(name, mark_ending)) {
            marks.insert(name);
            return;
        }
        if (!ends_with(name, extension))
            return;
        std::error_code ec;
        // A file whose time cannot be read sorts last; it is still tried.
        fs::file_time_type modified = entry.last_write_time(ec);
        // min() puts the entry after every readable time in the newest-first order.
        if (ec)
            modified = fs::file_time_type::min();
        found.push_back({{entry.path(), false}, modified});
    });
    for (candidate& each : found)
        each.file.downloaded = marks.count(each.file.path.filename().native() + mark_ending) != 0;
    // Returning b.downloaded puts a user file a before a downloaded b. Equal flags fall back to
    // time, newer first, then name ascending. Names are unique within one folder, so the order is
    // total.
    std::sort(found.begin(), found.end(), [](const candidate& a, const candidate& b) {
        if (a.file.downloaded != b.file.downloaded)
            return b.file.downloaded;
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.file.path.filename().native() < b.file.path.filename().native();
    });
    std::vector<theme_folder_file> files;
    files.reserve(found.size());
    for (candidate& each : found)
        files.push_back(std::move(each.file));
    return files;
}

fs::path downloaded_mark_path(const fs::path& theme_file)
{
    fs::path mark = theme_file;
    mark += native_text(downloaded_mark_ending);
    return mark;
}

bool leave_downloaded_mark(const fs::path& theme_file, std::string& reason)
{
    // Only a regular file is made or kept: a FIFO in its place would hold
    // the download thread. Locked while it is written, as the theme file
    // was: a host that starts meanwhile sweeps the folder for left-overs.
    return write_whole_file(downloaded_mark_path(theme_file), "", 0, reason, special_target::refuse,
                            temporary_lock::held);
}

bool remove_downloaded_mark(const fs::path& theme_file, std::string& reason)
{
    std::error_code ec;
    // The error-code form of fs::remove reports an absent file as no error, so removing a mark
    // that is already gone succeeds.
    fs::remove(downloaded_mark_path(theme_file), ec);
    if (ec)
        reason = files::error_reason(ec);
    return !ec;
}

std::size_t remove_abandoned_theme_temporaries(const fs::path& folder)
{
    std::size_t removed = 0;
    for_each_entry(folder, [&](const fs::directory_entry& entry) {
        // Only names recognised as temporaries of theme writes are handed to remove_if_abandoned.
        // Other entries of the folder are left alone by the sweep.
        if (is_theme_temporary(entry.path().filename().native()) && files::remove_if_abandoned(entry.path()))
            ++removed;
    });
    return removed;
}

} // namespace vx1
