#include "hosts/cli/file_system.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

std::string folder_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkstemp makes the file for its owner only; the finished file gets the mode
// the target already has, or what a plain fopen would give.
mode_t final_mode(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::FILE* open_file(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

bool regular_file_size(std::FILE* file, std::uint64_t& size)
{
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = std::uint64_t(st.st_size);
    return true;
}

std::FILE* create_file_beside(const std::string& path, std::string& temp_path, std::string& reason)
{
    std::string pattern = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    ::fchmod(fd, final_mode(path));
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        reason = std::strerror(errno);
        ::close(fd);
        ::unlink(pattern.c_str());
        return nullptr;
    }
    temp_path = pattern;
    return file;
}

bool flush_to_disk(std::FILE* file, std::string& reason)
{
    if (std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

bool move_into_place(const std::string& from, const std::string& to, std::string& reason)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

void remove_file(const std::string& path)
{
    ::unlink(path.c_str());
}

char** utf8_arguments(int, char** argv)
{
    return argv;
}

} // namespace cli
