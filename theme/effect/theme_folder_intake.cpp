/*
 * Fills the store's collection from the app-data theme folder; a filesystem error other than
 * running out of memory is reported through say_theme_folder_not_used and swallowed, and only a
 * successful fill calls theme_folder_read.
 */
#include "theme/effect/theme_folder_intake.h"

#include <filesystem>
#include <system_error>

#include "store/theme_folder_problem.h"

namespace vx1 {

void take_in_theme_folder(huedial_vault& vault)
{
    try {
        vault.fill_theme_collection_from_appdata();
    } catch (const std::filesystem::filesystem_error& error) {
        // Memory that ran out says nothing about the folder.
        if (error.code() == std::errc::not_enough_memory)
            throw;
        say_theme_folder_not_used(huedial_vault::get_huedial_appdata_folder_path(), error.code());
        return;
    }
    theme_folder_read();
}

} // namespace vx1
