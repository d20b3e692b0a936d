#include "hosts/cli/config_folder.h"

#include "framework/files/file_path.h"
#include "framework/files/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace cli {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
#endif

// Where the plug-ins put the vendor folder (see the utilities'
// get_appdata_folder); empty when there is none.
fs::path vendor_folder()
{
#ifdef _WIN32
    // Read wide, as the plug-ins read it, so a non-ASCII profile path holds.
    const wchar_t* wide = _wgetenv(L"APPDATA");
    if (!wide || !*wide)
        return {};
    return fs::path(wide) / vx1::path_from_utf8("Vexmora");
#else
    std::string base = environment("APPDATA");
    if (base.empty()) {
        base = environment("XDG_CONFIG_HOME");
        if (base.empty() || base.front() != '/') {
            const std::string home = environment("HOME");
            if (home.empty())
                return {};
            base = home + "/.config";
        }
    }
    if (base.empty())
        return {};
    return vx1::path_from_utf8(base) / vx1::path_from_utf8("Vexmora");
#endif
}

// Memory that ran out while looking says nothing about the folder.
bool out_of_memory(const std::error_code& ec) { return ec == std::errc::not_enough_memory; }

std::string problem_with(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (out_of_memory(ec))
        return {};
    if (ec && ec != std::errc::no_such_file_or_directory)
        return "the configuration folder " + vx1::path_to_utf8(folder) + " cannot be read: " + vx1::files::error_reason(ec);
    if (!fs::exists(status))
        return {};
    if (!fs::is_directory(status))
        return "the configuration folder " + vx1::path_to_utf8(folder) + " is not a folder";
    fs::directory_iterator listing(folder, ec);
    if (out_of_memory(ec))
        return {};
    if (ec)
        return "the configuration folder " + vx1::path_to_utf8(folder) + " cannot be read: " + vx1::files::error_reason(ec);
    // A file of our own made and removed again: the folder takes new files.
    fs::path probe;
    std::string why;
    errno = 0;
    std::FILE* f = vx1::files::create_temporary_beside(folder / vx1::path_from_utf8("huedial-write-check"), probe, why);
    if (!f && out_of_memory(std::error_code(errno, std::generic_category())))
        return {};
    if (!f)
        return "the configuration folder " + vx1::path_to_utf8(folder) + " cannot be written: " + why;
    std::fclose(f);
    vx1::files::remove_file(probe);
    return {};
}

} // namespace

std::string config_folder_problem()
{
    const fs::path vendor = vendor_folder();
    if (vendor.empty())
        return {};
    for (const fs::path& folder : {vendor, vendor / vx1::path_from_utf8("Huedial")}) {
        std::string problem = problem_with(folder);
        if (!problem.empty())
            return problem;
    }
    return {};
}

} // namespace cli
