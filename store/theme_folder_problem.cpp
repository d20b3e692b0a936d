#include "store/theme_folder_problem.h"

namespace vx1 {

bool theme_folder_taken(const std::filesystem::path& folder)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string theme_folder_problem(const std::filesystem::path& folder, const std::error_code& error)
{
    return theme_folder_taken(folder) ? "it is not a folder" : error.message();
}

} // namespace vx1
