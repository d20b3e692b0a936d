#pragma once
// Tells a temporary file that a live writer still owns apart from one that a
// killed process left behind. The writer holds an exclusive lock on its
// temporary file from the moment it is made until it is renamed into place
// or removed; the system drops the lock when the process ends, however it
// ends (a crash, SIGKILL, a host killed from the task manager). A clean-up
// removes only files it can lock itself, so it never disturbs a transfer of
// another process, or of another thread of its own.
//
// Some file systems keep no locks (network and FUSE mounts may not). There a
// writer goes on without one, and a clean-up, which cannot lock either,
// leaves every file: a left-over stays rather than a live write being lost.
#include <filesystem>
#include <string>

namespace vx1::files {

enum class lock_outcome {
    locked,
    removed,  // a clean-up took the file for a left-over first: it is gone
    no_locks, // the file system keeps none; the file is not locked
    failed,   // the reason says why
};

class file_lock {
public:
    file_lock() = default;
    ~file_lock() { release(); }
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    file_lock(file_lock&& other) noexcept;
    file_lock& operator=(file_lock&& other) noexcept;

#ifdef _WIN32
    // Locks the file at path, waiting while a clean-up holds it for a moment.
    lock_outcome take(const std::filesystem::path& path, std::string& reason);
#else
    // Locks the file the writer's own descriptor has open (write-only too),
    // waiting while a clean-up holds it for a moment. The lock outlives the
    // writer's descriptor: it lasts until release().
    lock_outcome take(int descriptor, std::string& reason);
#endif
    void release();
    bool held() const;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Removes path when it is a regular file that nobody holds a file_lock on;
// true when it was removed.
bool remove_if_abandoned(const std::filesystem::path& path);

#ifndef _WIN32
// The call that takes a lock (flock's form). Tests put a stand-in here for a
// file system that keeps no locks; returns the call it replaced.
using lock_call = int (*)(int descriptor, int operation);
lock_call replace_lock_call(lock_call call);
#endif

} // namespace vx1::files
