#include "hosts/cli/file_replacement.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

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

file_replacement::file_replacement(std::string path) : path_(std::move(path))
{
    std::string pattern = folder_of(path_) + "/." + name_of(path_) + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        return;
    }
    temp_path_ = pattern;
    ::fchmod(fd, final_mode(path_));
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        ::close(fd);
        discard();
    }
}

file_replacement::~file_replacement() { discard(); }

void file_replacement::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}

bool file_replacement::commit()
{
    if (!file_) {
        if (error_.empty())
            error_ = "cannot write " + path_;
        return false;
    }
    // A write error anywhere earlier sticks to the stream; fflush and fsync
    // catch what the buffers and the file system still held back.
    bool written = !std::ferror(file_) && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    int saved = errno;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (written && !closed)
        saved = errno;
    if (!written || !closed) {
        error_ = "cannot write " + path_ + ": " + (saved ? std::strerror(saved) : "write error");
        discard();
        return false;
    }
    if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
        error_ = "cannot replace " + path_ + ": " + std::strerror(errno);
        discard();
        return false;
    }
    temp_path_.clear();
    return true;
}

} // namespace cli
