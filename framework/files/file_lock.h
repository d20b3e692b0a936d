#pragma once
// Tells a temporary file that a live writer still owns apart from one that a
// killed process left behind. The writer holds an exclusive lock on its
// temporary file from the moment it is made until it is renamed into place
// or removed; the system drops the lock when the process ends, however it
// ends (a crash, SIGKILL, a host killed from the task manager). A clean-up
// removes only files it can lock itself, so it never disturbs a transfer of
// another process, or of another thread of its own.
#include <filesystem>
#include <string>

namespace vx1::files {

class file_lock {
public:
    file_lock() = default;
    ~file_lock() { release(); }
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    file_lock(file_lock&& other) noexcept;
    file_lock& operator=(file_lock&& other) noexcept;

    // Locks the file at path, waiting while a clean-up holds it for a moment.
    // False when the file is gone or was being removed meanwhile: a clean-up
    // took it for a left-over before the writer could lock it.
    bool take(const std::filesystem::path& path, std::string& reason);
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

} // namespace vx1::files
