#include "framework/files/file_lock.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx1::files {
namespace {

std::atomic<lock_call> current_lock_call{&::flock};

int lock_with(int fd, int operation) { return current_lock_call.load(std::memory_order_relaxed)(fd, operation); }

// What a file system without locks answers (NFS without its lock service,
// many FUSE mounts).
bool keeps_no_locks(int code) { return code == ENOLCK || code == EOPNOTSUPP || code == ENOTSUP || code == EINVAL; }

// flock locks belong to one open of the file: another open, in this process
// or another, cannot take it while this one holds it.
int open_for_lock(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

lock_call replace_lock_call(lock_call call) { return current_lock_call.exchange(call); }

file_lock::file_lock(file_lock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

file_lock& file_lock::operator=(file_lock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

lock_outcome file_lock::take(int descriptor, std::string& reason)
{
    release();
    // A duplicate shares the writer's open of the file, and so its lock: the
    // writer may close its own for the read-back and still hold the file.
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        reason = std::strerror(errno);
        return lock_outcome::failed;
    }
    int locked;
    do
        locked = lock_with(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat st;
    if (locked != 0 || ::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        if (locked != 0 && keeps_no_locks(code))
            return lock_outcome::no_locks;
        reason = std::strerror(code);
        return lock_outcome::failed;
    }
    // A clean-up that locked the file first has removed it by now.
    if (st.st_nlink == 0) {
        reason = "the file was removed as a left-over";
        ::close(fd);
        return lock_outcome::removed;
    }
    fd_ = fd;
    return lock_outcome::locked;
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
    // place meanwhile is not ours to judge. A file that cannot be locked at
    // all may be a live write on a file system without locks: it stays.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && lock_with(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

} // namespace vx1::files
