#include "store/win32/curl_library_win32.h"

#include <vector>

#include "framework/win32/module_win32.h"

namespace vx1::win32 {
namespace {

template <typename function_t>
bool take_call(HMODULE module, const char* name, function_t& call)
{
    FARPROC address = GetProcAddress(module, name);
    if (!address)
        return false;
    call = reinterpret_cast<function_t>(reinterpret_cast<void*>(address));
    return true;
}

bool take_calls(HMODULE module, curl_calls& calls)
{
    return take_call(module, "curl_global_init", calls.global_init) &&
           take_call(module, "curl_easy_init", calls.easy_init) &&
           take_call(module, "curl_easy_cleanup", calls.easy_cleanup) &&
           take_call(module, "curl_easy_setopt", calls.easy_setopt) &&
           take_call(module, "curl_easy_perform", calls.easy_perform) &&
           take_call(module, "curl_easy_getinfo", calls.easy_getinfo) &&
           take_call(module, "curl_easy_strerror", calls.easy_strerror);
}

bool take_module(HMODULE module, curl_dll& out)
{
    if (!module)
        return false;
    curl_calls calls{};
    if (!take_calls(module, calls)) {
        FreeLibrary(module);
        return false;
    }
    out.module = module;
    out.calls = calls;
    return true;
}

// The folder of the module that holds this code, with its final separator;
// empty when the path is not known.
std::wstring own_folder()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(module_of_this_code(), path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            std::wstring text(path.data(), length);
            std::size_t separator = text.find_last_of(L"\\/");
            return separator == std::wstring::npos ? std::wstring() : text.substr(0, separator + 1);
        }
        // Long paths are real on Windows; 32767 units is the system's bound.
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

} // namespace

bool load_curl_dll(const std::wstring& path, curl_dll& out)
{
    return take_module(
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32),
        out);
}

bool find_curl_dll(const std::wstring& folder, curl_dll& out)
{
    if (!folder.empty()) {
        std::wstring prefix = folder;
        if (prefix.back() != L'\\' && prefix.back() != L'/')
            prefix += L'\\';
        for (const wchar_t* name : curl_dll_names) {
            if (load_curl_dll(prefix + name, out))
                return true;
        }
    }
    for (const wchar_t* name : curl_dll_names) {
        if (take_module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), out))
            return true;
    }
    return false;
}

} // namespace vx1::win32

namespace vx1 {

const curl_calls* curl_library()
{
    // The DLL stays loaded for the life of the process: download threads and
    // the handles they hold may outlive any point where it could go.
    static const curl_calls* const loaded = []() -> const curl_calls* {
        static win32::curl_dll dll;
        return win32::find_curl_dll(win32::own_folder(), dll) ? &dll.calls : nullptr;
    }();
    return loaded;
}

} // namespace vx1
