/*
 * Builds the words saying why the theme folder cannot be used and prints them once; one
 * process-wide line, guarded by its mutex, remembers the last text printed until theme_folder_read
 * clears it.
 */
#include "store/theme_folder_problem.h"

#include <iostream>
#include <mutex>

#include "framework/files/file_path.h"
#include "framework/files/file_system.h"

namespace vx1 {

namespace {

struct said_line {
    std::mutex mutex;
    std::string line;
};

said_line& last_said()
{
    static said_line said;
    return said;
}

} // namespace

bool theme_folder_taken(const std::filesystem::path& folder)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    // A status that cannot be read, such as a missing folder, counts as not taken, so the system's
    // text of the error is used.
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string theme_folder_problem(const std::filesystem::path& folder, const std::error_code& error)
{
    return theme_folder_taken(folder) ? "it is not a folder" : files::error_reason(error);
}

void say_theme_folder_not_used(const std::filesystem::path& folder, const std::error_code& error)
{
    const std::string line =
        "Theme folder " + path_to_utf8(folder) + " is not used: " + theme_folder_problem(folder, error) + ".";
    said_line& said = last_said();
    const std::lock_guard lock(said.mutex);
    // An equal line means the same folder failed for the same reason, so nothing is printed again.
    if (said.line == line)
        return;
    said.line = line;
    std::cerr << line << '\n';
}

void theme_folder_read()
{
    said_line& said = last_said();
    const std::lock_guard lock(said.mutex);
    said.line.clear();
}

} // namespace vx1
