#include "hosts/cli/same_file.h"

#include "framework/files/file_path.h"
#include "framework/files/file_system.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <cwctype>
#else
#include <sys/stat.h>
#endif

namespace cli {
namespace {

namespace fs = std::filesystem;

// The name a write reaches: symlinks are followed, even to a file not made
// yet, as the writer follows them; a descriptor's name stands as it is.
fs::path followed(const fs::path& named)
{
    // As many links in a row as Linux follows before it gives up.
    constexpr int max_links = 40;
    fs::path at = named;
    for (int hops = 0; hops < max_links && vx1::files::descriptor_named(at) < 0; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec)
            break;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec)
            break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

bool same_name(const fs::path& a, const fs::path& b)
{
#ifdef _WIN32
    // Windows' file names match without regard to case.
    const std::wstring x = a.native(), y = b.native();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::towupper(x[i]) != std::towupper(y[i]))
            return false;
    return true;
#else
    return a == b;
#endif
}

// Two existing files are one.
bool identical(const fs::path& a, const fs::path& b)
{
#ifdef _WIN32
    std::error_code ec;
    return fs::equivalent(a, b, ec);
#else
    // By device and inode: std::filesystem's own comparison gives up on two
    // FIFOs or devices, where the same pipe behind two names is one file.
    struct stat x {}, y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#endif
}

fs::path folder_of(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : vx1::path_from_utf8(".");
}

} // namespace

bool same_file(const std::string& a, const std::string& b)
{
    const fs::path x = followed(vx1::path_from_utf8(a)), y = followed(vx1::path_from_utf8(b));
    std::error_code ec;
    const bool x_there = fs::exists(x, ec);
    const bool y_there = fs::exists(y, ec);
    if (x_there && y_there)
        return identical(x, y);
    if (x_there || y_there)
        return false;
    return same_name(x.filename(), y.filename()) && identical(folder_of(x), folder_of(y));
}

} // namespace cli
