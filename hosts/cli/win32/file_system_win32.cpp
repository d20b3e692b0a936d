#include "hosts/cli/file_system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace cli {
namespace {

// ".<name>." in path's folder, the folder written as path writes it.
std::string temporary_prefix(const std::string& path)
{
    const std::size_t at = path.find_last_of("/\\");
    if (at == std::string::npos)
        return "." + path + ".";
    return path.substr(0, at + 1) + "." + path.substr(at + 1) + ".";
}

// An ever new suffix for temporary names within this process, mixed with
// the process id so two tools writing beside the same file do not meet.
std::string temporary_suffix()
{
    static LONG counter = 0;
    const unsigned long long value = (unsigned long long)GetCurrentProcessId() << 32 |
                                     (unsigned long)InterlockedIncrement(&counter);
    char text[24];
    std::snprintf(text, sizeof text, "%llx", value ^ GetTickCount64());
    return text;
}

} // namespace

bool to_wide(const std::string& text, std::wstring& out)
{
    out.clear();
    if (text.empty())
        return true;
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        return false;
    out.resize(std::size_t(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(), length) ==
           length;
}

std::string to_utf8(const std::wstring& text)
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

std::string system_error_text(unsigned long code)
{
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length && message ? std::wstring(message, length) : std::wstring();
    if (message)
        LocalFree(message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text.empty() ? "system error " + std::to_string(code) : to_utf8(text);
}

std::FILE* open_file(const std::string& path, const char* mode)
{
    std::wstring wide_path;
    std::wstring wide_mode;
    if (!to_wide(path, wide_path) || !to_wide(mode, wide_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    return _wfopen(wide_path.c_str(), wide_mode.c_str());
}

bool regular_file_size(std::FILE* file, std::uint64_t& size)
{
    struct _stat64 st;
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return false;
    size = std::uint64_t(st.st_size);
    return true;
}

std::FILE* create_file_beside(const std::string& path, std::string& temp_path, std::string& reason)
{
    const std::string prefix = temporary_prefix(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + temporary_suffix();
        std::wstring wide;
        if (!to_wide(candidate, wide)) {
            reason = "the path is not UTF-8";
            return nullptr;
        }
        // CREATE_NEW never opens a file that is already there.
        HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                continue;
            reason = system_error_text(code);
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
        std::FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (!file) {
            reason = "cannot open the temporary file";
            if (fd >= 0)
                _close(fd);
            else
                CloseHandle(handle);
            DeleteFileW(wide.c_str());
            return nullptr;
        }
        temp_path = candidate;
        return file;
    }
    reason = "no free temporary name";
    return nullptr;
}

bool flush_to_disk(std::FILE* file, std::string& reason)
{
    if (std::fflush(file) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))))) {
        reason = system_error_text(GetLastError());
        return false;
    }
    return true;
}

bool move_into_place(const std::string& from, const std::string& to, std::string& reason)
{
    std::wstring wide_from;
    std::wstring wide_to;
    if (!to_wide(from, wide_from) || !to_wide(to, wide_to)) {
        reason = "the path is not UTF-8";
        return false;
    }
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = system_error_text(GetLastError());
    return false;
}

void remove_file(const std::string& path)
{
    std::wstring wide;
    if (to_wide(path, wide))
        DeleteFileW(wide.c_str());
}

char** utf8_arguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return argv;
    // The strings live as long as the program.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    if (count != argc) {
        LocalFree(wide);
        return argv;
    }
    texts.clear();
    for (int i = 0; i < count; ++i)
        texts.push_back(to_utf8(wide[i]));
    LocalFree(wide);
    pointers.clear();
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers.data();
}

} // namespace cli
