#pragma once
// Themes of the app-data folder are optional: when the folder cannot be
// used, the plug-in goes on with its built-in theme and says why in words.
#include <filesystem>
#include <string>
#include <system_error>

namespace vx1 {

// True when something other than a folder (a file, say) has the place of
// the folder; the system's reason then says less than "not a folder".
bool theme_folder_taken(const std::filesystem::path& folder);

// Why the folder cannot be used after `error`: "it is not a folder" where
// something else has its place, else the system's text of the error.
std::string theme_folder_problem(const std::filesystem::path& folder, const std::error_code& error);

// "Theme folder <path> is not used: <why>." on the standard error stream,
// once: every attach reads the folder again, and the user needs the line
// once. Said again only for another reason, or after the folder was read.
void say_theme_folder_not_used(const std::filesystem::path& folder, const std::error_code& error);
// The folder was read: its next failure is news again.
void theme_folder_read();

} // namespace vx1
