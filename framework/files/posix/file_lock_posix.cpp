#include "framework/files/file_lock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx1::files {
namespace {

// flock locks belong to one open of the file: another open, in this process
// or another, cannot take it while this one holds it.
int open_for_lock(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

file_lock::file_lock(file_lock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

file_lock& file_lock::operator=(file_lock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool file_lock::take(const std::filesystem::path& path, std::string& reason)
{
    release();
    const int fd = open_for_lock(path);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    int locked;
    do
        locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat st;
    if (locked != 0 || ::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // A clean-up that locked the file first has removed it by now.
    if (st.st_nlink == 0) {
        reason = "the file was removed as a left-over";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void file_lock::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool file_lock::held() const { return fd_ >= 0; }

bool remove_if_abandoned(const std::filesystem::path& path)
{
    const int fd = open_for_lock(path);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened;
    struct stat named;
    // The name must still be the file that was locked: a file put in its
    // place meanwhile is not ours to judge.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

} // namespace vx1::files
