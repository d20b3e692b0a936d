#include "framework/files/file_lock.h"

#include <windows.h>

#include <utility>

#include "framework/files/file_system.h"

namespace vx1::files {
namespace {

// The locked range lies far beyond any content: byte-range locks on Windows
// also bar reads, and the writer reads its file back before it installs it.
constexpr DWORD lock_offset_high = 0x40000000;

OVERLAPPED lock_range()
{
    OVERLAPPED range{};
    range.OffsetHigh = lock_offset_high;
    return range;
}

// Shared for everything: the writer's own handle stays open beside this one,
// and the file is renamed into place while the lock is still held.
HANDLE open_for_lock(const std::filesystem::path& path, DWORD access)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

} // namespace

file_lock::file_lock(file_lock&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

file_lock& file_lock::operator=(file_lock&& other) noexcept
{
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

lock_outcome file_lock::take(const std::filesystem::path& path, std::string& reason)
{
    release();
    HANDLE handle = open_for_lock(path, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // The file was made a moment ago: gone, or marked for deletion, it
        // was a clean-up's.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_ACCESS_DENIED || code == ERROR_DELETE_PENDING) {
            reason = "the file was removed as a left-over";
            return lock_outcome::removed;
        }
        reason = system_reason(int(code));
        return lock_outcome::failed;
    }
    OVERLAPPED range = lock_range();
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range)) {
        const DWORD code = GetLastError();
        CloseHandle(handle);
        // A share that keeps no locks: the writer goes on without one.
        if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION)
            return lock_outcome::no_locks;
        reason = system_reason(int(code));
        return lock_outcome::failed;
    }
    // A clean-up that locked the file first has marked it for deletion.
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) || info.DeletePending) {
        reason = "the file was removed as a left-over";
        CloseHandle(handle);
        return lock_outcome::removed;
    }
    handle_ = handle;
    return lock_outcome::locked;
}

void file_lock::release()
{
    // Closing the handle drops its lock.
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

bool file_lock::held() const { return handle_ != nullptr; }

bool remove_if_abandoned(const std::filesystem::path& path)
{
    HANDLE handle = open_for_lock(path, GENERIC_READ | DELETE);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool removed = false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    OVERLAPPED range = lock_range();
    if (GetFileType(handle) == FILE_TYPE_DISK &&
        GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        !(tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
        // Deleted through the handle that holds the lock, so no writer can
        // lock it between the test and the removal.
        FILE_DISPOSITION_INFO disposition{TRUE};
        removed = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
    }
    CloseHandle(handle);
    return removed;
}

} // namespace vx1::files
