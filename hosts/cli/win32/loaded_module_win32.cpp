#include "hosts/cli/loaded_module.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "framework/files/file_system.h"
#include "hosts/cli/file_system.h"

namespace cli {

loaded_module::loaded_module(const std::string& path)
{
    std::wstring wide;
    // Named with the path, as the Linux loader's own messages are.
    if (!to_wide(path, wide)) {
        error_ = path + ": the path is not UTF-8";
        return;
    }
    // LoadLibraryW looks for a relative name in the program's folder, the
    // system's folders and PATH before the current folder, and puts ".dll"
    // on a name without an ending: the module named is the file at the full
    // path, its name as given (a final "." keeps ".dll" off).
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(wide), ec);
    if (ec) {
        error_ = path + ": " + vx1::files::error_reason(ec);
        return;
    }
    if (!file.has_extension())
        file += L".";
    handle_ = LoadLibraryW(file.c_str());
    if (!handle_)
        error_ = path + ": " + vx1::files::system_reason(int(GetLastError()));
}

void* loaded_module::symbol(const char* name) const
{
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

void loaded_module::unload()
{
    if (handle_)
        FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

} // namespace cli
