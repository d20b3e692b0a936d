#include "framework/files/file_system.h"

#include "framework/files/path_limit.h"
#include "framework/files/standard_descriptors.h"
#include "framework/files/temporary_name.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx1::files {
namespace {

std::FILE* stream_over(int fd, const char* mode, std::string& reason)
{
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

std::string random_suffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}() ^ (std::uint64_t(::getpid()) << 32)};
    std::string suffix(temporary_suffix_length, 'a');
    for (char& c : suffix)
        c = letters[engine() % (sizeof letters - 1)];
    return suffix;
}

// What the new file takes over from the file it replaces.
struct replaced_file {
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// mkstemp-style files are for their owner only; the finished file gets the
// mode, owner and group the target already has, or what a plain creat would
// give.
replaced_file describe_replaced(const std::filesystem::path& target)
{
    replaced_file replaced;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        replaced = {true, mode_t(st.st_mode & 07777), st.st_uid, st.st_gid};
        return replaced;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    replaced.mode = 0666 & ~mask;
    return replaced;
}

std::atomic<owner_call> current_owner_call{&::fchown};

int change_owner(int fd, uid_t owner, gid_t group)
{
    return current_owner_call.load(std::memory_order_relaxed)(fd, owner, group);
}

// Root writing over another user's file hands the new one back to that user,
// as cp and sed -i do: its owner could no longer replace their own file
// otherwise. A user, who may not give a file away, still gives it the
// replaced file's group where they belong to it. True when the new file has
// the replaced one's owner and group (or replaces nothing).
bool take_over_owner(int fd, const replaced_file& replaced)
{
    if (!replaced.exists)
        return true;
    struct stat made;
    if (::fstat(fd, &made) != 0)
        return false;
    if ((made.st_uid != replaced.owner || made.st_gid != replaced.group) &&
        change_owner(fd, replaced.owner, replaced.group) != 0 && made.st_gid != replaced.group)
        (void)!change_owner(fd, uid_t(-1), replaced.group);
    // Judged by what the file has now, whichever call made it so.
    return ::fstat(fd, &made) == 0 && made.st_uid == replaced.owner && made.st_gid == replaced.group;
}

// The number at the end of name after prefix, or -1 when name is not
// prefix followed by a plain decimal number.
int descriptor_after(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) != prefix)
        return -1;
    name.remove_prefix(prefix.size());
    if (name.empty() || name.size() > 9)
        return -1;
    int number = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace

owner_call replace_owner_call(owner_call call) { return current_owner_call.exchange(call); }

int descriptor_named(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::string name = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec)
        return -1;
    if (name == "/dev/stdin")
        return STDIN_FILENO;
    if (name == "/dev/stdout")
        return STDOUT_FILENO;
    if (name == "/dev/stderr")
        return STDERR_FILENO;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                    std::string_view("/proc/thread-self/fd/"), std::string_view(own)})
        if (const int descriptor = descriptor_after(name, prefix); descriptor >= 0)
            return descriptor;
    return -1;
}

std::FILE* open_descriptor(int descriptor, std::string& reason)
{
    // A number the caller did not give is one of the process's own files
    // (a socket, the X connection), never an output.
    if (!given_by_caller(descriptor)) {
        reason = std::strerror(EBADF);
        return nullptr;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
        reason = std::strerror(EBADF);
        return nullptr;
    }
    const int duplicate = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    // fdopen never truncates: the bytes go where the caller's descriptor
    // stands, after what a `>>` redirection keeps.
    return stream_over(duplicate, "wb", reason);
}

bool may_replace(const std::filesystem::path& path, std::string& reason)
{
    // The effective user, as open() would judge a write to the file itself.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
        return true;
    const int code = errno;
    if (code == ENOENT)
        return true;
    reason = std::strerror(code);
    return false;
}

bool may_follow_link(const std::filesystem::path& link, std::string& reason)
{
    // The rule of Linux's fs.protected_symlinks, kept whatever it is set to
    // here: in a sticky folder everyone may write to, a link planted by
    // another user must not steer a write to a file of the writer's.
    const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
    struct stat named;
    struct stat holder;
    if (::lstat(link.c_str(), &named) != 0 || ::stat(folder.c_str(), &holder) != 0)
        return true;
    const bool shared = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
    if (!shared || named.st_uid == ::geteuid() || named.st_uid == holder.st_uid)
        return true;
    reason = std::strerror(EACCES);
    return false;
}

bool may_follow_folder_links(const std::filesystem::path& path, std::string& reason)
{
    // As many links as Linux follows for one path before it gives up.
    constexpr int max_links = 40;
    // The names still to walk, the next one last; walked never holds a link,
    // so a ".." after it is its own parent folder.
    std::vector<std::filesystem::path> ahead;
    const auto push_names = [&ahead](const std::filesystem::path& names) {
        const std::filesystem::path relative = names.relative_path();
        const std::vector<std::filesystem::path> in_order(relative.begin(), relative.end());
        ahead.insert(ahead.end(), in_order.rbegin(), in_order.rend());
    };
    const std::filesystem::path folder = path.parent_path();
    std::filesystem::path walked = folder.root_path();
    push_names(folder);
    int links = 0;
    while (!ahead.empty()) {
        const std::filesystem::path name = std::move(ahead.back());
        ahead.pop_back();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (walked.has_relative_path() && walked.filename() != "..")
                walked = walked.parent_path();
            else if (!walked.has_root_directory())
                walked /= name;
            continue;
        }
        const std::filesystem::path next = walked / name;
        struct stat st;
        // What cannot be looked at is not followed by this walk; the write
        // that comes next fails on it with the system's own words.
        if (::lstat(next.c_str(), &st) != 0)
            return true;
        if (!S_ISLNK(st.st_mode)) {
            walked = next;
            continue;
        }
        if (++links > max_links) {
            reason = std::strerror(ELOOP);
            return false;
        }
        if (!may_follow_link(next, reason))
            return false;
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(next, ec);
        if (ec)
            return true;
        if (target.is_absolute())
            walked = target.root_path();
        push_names(target);
    }
    return true;
}

std::FILE* open_regular_for_reading(const std::filesystem::path& path, std::uint64_t& size, file_problem& problem,
                                    std::string& reason)
{
    // O_NONBLOCK: a FIFO without a writer opens at once instead of waiting
    // for one; it is refused below like every other non-regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        problem = code == ENOENT || code == ENOTDIR ? file_problem::missing : file_problem::unreadable;
        reason = std::strerror(code);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = file_problem::not_regular;
        reason = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = std::uint64_t(st.st_size);
    std::FILE* file = stream_over(fd, "rb", reason);
    if (!file)
        problem = file_problem::unreadable;
    return file;
}

std::FILE* create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& made,
                                   std::string& reason, file_lock* lock)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const replaced_file replaced = describe_replaced(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = folder / temporary_name(target.filename().native(), random_suffix());
        // O_EXCL: the name is ours alone, never a file someone else is writing.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            reason = std::strerror(errno);
            return nullptr;
        }
        // The owner first: a change of owner drops the set-id bits of a mode.
        // A program that runs as its owner or group must not become one that
        // runs as the writer's (root's, where the file system refused root
        // the change: NFS with root squashed, some FUSE mounts).
        const bool same_owner = take_over_owner(fd, replaced);
        ::fchmod(fd, same_owner ? replaced.mode : replaced.mode & ~mode_t(S_ISUID | S_ISGID));
        const lock_outcome locked = lock ? lock->take(fd, reason) : lock_outcome::no_locks;
        // A clean-up of another process took the file for a left-over before
        // it was locked, and removed it: a new name, then.
        if (locked == lock_outcome::removed) {
            ::close(fd);
            continue;
        }
        if (locked == lock_outcome::failed) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return nullptr;
        }
        std::FILE* file = stream_over(fd, "wb", reason);
        if (!file) {
            ::unlink(candidate.c_str());
            if (lock)
                lock->release();
            return nullptr;
        }
        made = candidate;
        return file;
    }
    reason = "no free temporary name";
    return nullptr;
}

std::FILE* open_in_place(const std::filesystem::path& path, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    return stream_over(fd, "wb", reason);
}

bool flush_to_disk(std::FILE* file, bool regular, std::string& reason)
{
    if (std::fflush(file) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    // Pipes and devices have no disk to reach; they answer fsync with EINVAL.
    if (::fsync(::fileno(file)) != 0 && (regular || (errno != EINVAL && errno != ENOTSUP && errno != EROFS))) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

bool remove_file(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

std::string system_reason(int code) { return std::strerror(code); }

std::string last_system_reason() { return std::strerror(errno); }

} // namespace vx1::files
