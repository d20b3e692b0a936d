#include "hosts/cli/png_output_name.h"

#include "framework/files/file_path.h"
#include "framework/files/file_system.h"

#include <cctype>
#include <filesystem>

namespace cli {

std::string png_output_refusal(const std::string& path)
{
    const std::filesystem::path named = vx1::path_from_utf8(path);
    // A descriptor the caller opened (/dev/stdout > out.png) is theirs to
    // name: the tool makes no file by this name.
    if (vx1::files::descriptor_named(named) >= 0)
        return {};
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(named, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
        return {};
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    for (char& c : ending)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".png")
        return {};
    return path + ": only PNG files are written; name the output with .png at the end";
}

} // namespace cli
