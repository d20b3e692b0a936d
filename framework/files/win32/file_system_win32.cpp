/*
 * Carries out the file operations on Windows with wide-character paths. It opens regular files for
 * reading, makes a temporary file beside a target under an optional lock, flushes it to disk,
 * renames it over the target and turns system codes into UTF-8 text. Each handle that CreateFileW
 * returns goes to stdio through stream_over, which owns the handle from then on, so callers only
 * ever see FILE pointers. No path names a descriptor here, and the link checks always pass.
 */
#include "framework/files/file_system.h"

#include "framework/files/path_limit.h"
#include "framework/files/temporary_name.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

namespace vx1::files {

// A first call measures the UTF-8 length and a second converts into a string of that size. Empty
// input, or a failed measure, gives an empty string.
std::string utf8_of(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string out(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

namespace {

// A stdio stream that owns handle; the handle is closed when none could be made.
std::FILE* stream_over(HANDLE handle, int flags, const char* mode, std::string& reason)
{
    // Until _open_osfhandle succeeds, the handle is still this function's to close. After that the
    // descriptor owns it, and _close on the descriptor closes the handle as well.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        reason = "cannot open a stream on the file";
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (!file) {
        reason = std::strerror(errno);
        _close(fd);
    }
    return file;
}

std::wstring random_suffix()
{
    // The size minus one leaves out the terminating zero, so indexes run over the 62 letters and
    // digits only.
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each thread seeds its own engine by mixing random_device with the process id and the tick
    // count.
    thread_local std::mt19937_64 engine{std::random_device{}() ^ (std::uint64_t(GetCurrentProcessId()) << 32) ^
                                        GetTickCount64()};
    std::wstring suffix(temporary_suffix_length, L'a');
    for (wchar_t& c : suffix)
        c = letters[engine() % (sizeof letters / sizeof letters[0] - 1)];
    return suffix;
}

} // namespace

// Fetches the system's text for code, then strips any trailing line ends, spaces and full stops; a
// message ending in ".\r\n" loses all three. When no text comes back, it gives "system error "
// followed by the number.
std::string system_reason(int code)
{
    wchar_t* message = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length && message ? std::wstring(message, length) : std::wstring();
    if (message)
        LocalFree(message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text.empty() ? "system error " + std::to_string(code) : utf8_of(text);
}

// Reads errno, so it means something only right after a C runtime call that set it.
std::string last_system_reason() { return std::strerror(errno); }

std::FILE* open_regular_for_reading(const std::filesystem::path& path, std::uint64_t& size, file_problem& problem,
                                    std::string& reason)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open at all.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A folder fails to open here, so its attributes tell that case apart. Not-found codes become
    // missing and every other failure becomes unreadable.
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            problem = file_problem::not_regular;
            reason = "is a folder";
        } else {
            problem = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? file_problem::missing
                                                                                  : file_problem::unreadable;
            reason = system_reason(int(code));
        }
        return nullptr;
    }
    LARGE_INTEGER length;
    // A pipe, console or other device is not a disk file and is refused as not regular.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
        CloseHandle(handle);
        problem = file_problem::not_regular;
        reason = "is not a regular file";
        return nullptr;
    }
    size = std::uint64_t(length.QuadPart);
    // The size is already stored, even if making the stream fails; stream_over closes the handle
    // in that case.
    std::FILE* file = stream_over(handle, _O_RDONLY, "rb", reason);
    if (!file)
        problem = file_problem::unreadable;
    return file;
}

std::FILE* create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& made,
                                   std::string& reason, file_lock* lock)
{
    // A bare file name places the temporary file in the current folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : L".";
    // Tries up to 100 random names. Only a name that is already taken, or one that another
    // process's clean-up removed, moves on to the next try.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            folder / temporary_name(target.filename().native(), random_suffix());
        // CREATE_NEW never opens a file that is already there. Shared, so
        // that the lock's own handle can open it and the file can be renamed
        // into place while that handle is still open.
        HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                continue;
            reason = system_reason(int(code));
            return nullptr;
        }
        // Without a lock object the outcome counts as no_locks, and the code goes straight to the
        // stream.
        const lock_outcome locked = lock ? lock->take(candidate, reason) : lock_outcome::no_locks;
        // A clean-up of another process took the unlocked file for a
        // left-over and marked it for deletion: a new name, then.
        if (locked == lock_outcome::removed) {
            CloseHandle(handle);
            continue;
        }
        if (locked == lock_outcome::failed) {
            CloseHandle(handle);
            // This call made the file, so it deletes it before reporting the lock's failure.
            DeleteFileW(candidate.c_str());
            return nullptr;
        }
        std::FILE* file = stream_over(handle, _O_WRONLY, "wb", reason);
        if (!file) {
            if (lock)
                lock->release();
            // stream_over has already closed the write handle. The lock is dropped and the new
            // file removed, so nothing is left behind.
            DeleteFileW(candidate.c_str());
            return nullptr;
        }
        made = candidate;
        return file;
    }
    reason = "no free temporary name";
    return nullptr;
}

bool may_follow_link(const std::filesystem::path&, std::string&) { return true; }

bool may_follow_folder_links(const std::filesystem::path&, std::string&) { return true; }

std::FILE* open_in_place(const std::filesystem::path& path, std::string& reason)
{
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = system_reason(int(GetLastError()));
        return nullptr;
    }
    return stream_over(handle, _O_WRONLY, "wb", reason);
}

// fflush hands the stream's buffer to the system. For a regular file, FlushFileBuffers then forces
// it to disk; for other outputs that step is skipped.
bool flush_to_disk(std::FILE* file, bool regular, std::string& reason)
{
    if (std::fflush(file) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (regular && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))))) {
        reason = system_reason(int(GetLastError()));
        return false;
    }
    return true;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason)
{
    // Replaces any existing target. With write-through, the call returns only once the move has
    // reached the disk.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = system_reason(int(GetLastError()));
    return false;
}

bool remove_file(const std::filesystem::path& path) { return DeleteFileW(path.c_str()) != 0; }

// No path is taken for a descriptor's name on this platform, so open_descriptor is only reached
// with a number and always fails as a bad descriptor.
int descriptor_named(const std::filesystem::path&) { return -1; }

std::FILE* open_descriptor(int, std::string& reason)
{
    reason = std::strerror(EBADF);
    return nullptr;
}

bool may_replace(const std::filesystem::path& path, std::string& reason)
{
    // No file of such a name can be there, nor be made by the final rename;
    // the system's own calls say so with a misleading "not found", if at all.
    if (path.filename().native().size() > longest_name) {
        reason = system_reason(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    // A missing target or a folder passes this check; only a read-only file is refused, with the
    // access-denied text.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    reason = system_reason(ERROR_ACCESS_DENIED);
    return false;
}

} // namespace vx1::files
