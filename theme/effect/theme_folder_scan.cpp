/*
 * Fills the store's collection from the app-data theme folder and tells an unreadable folder on
 * the standard error stream. One process-wide record under a mutex holds the last line told; a
 * successful fill clears it, so a problem that returns later is told again.
 */
#include "theme/effect/theme_folder_scan.h"

#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>

#include "framework/files/file_path.h"
#include "store/theme_folder_problem.h"

namespace vx1 {

namespace {

struct told_problem {
    std::mutex mutex;
    std::string line;
};

told_problem& last_told()
{
    static told_problem told;
    return told;
}

void tell_once(const std::string& line)
{
    told_problem& told = last_told();
    const std::lock_guard lock(told.mutex);
    // The same line twice in a row is dropped, so repeated fills on one broken folder print it
    // once.
    if (told.line == line)
        return;
    told.line = line;
    std::cerr << line << '\n';
}

void forget_told()
{
    told_problem& told = last_told();
    const std::lock_guard lock(told.mutex);
    told.line.clear();
}

} // namespace

void take_in_theme_folder(huedial_vault& vault)
{
    try {
        vault.fill_theme_collection_from_appdata();
    } catch (const std::filesystem::filesystem_error& error) {
        // Memory that ran out says nothing about the folder.
        if (error.code() == std::errc::not_enough_memory)
            throw;
        const std::filesystem::path folder = huedial_vault::get_huedial_appdata_folder_path();
        tell_once("Theme folder " + path_to_utf8(folder) +
                  " is not used: " + theme_folder_problem(folder, error.code()) + ".");
        return;
    }
    forget_told();
}

} // namespace vx1
