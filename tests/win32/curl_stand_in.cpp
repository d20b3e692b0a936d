// A libcurl DLL of the tests' own: the easy calls the download client makes,
// answering every manifest request with one fixed manifest, without network,
// and a theme request B/hh/hh/hhhh.hdx with the file hhhhhhhh.hdx of the
// folder that HUEDIAL_STAND_IN_THEMES names, when it is set.
// Built once whole and once per left-out call (LEAVE_OUT_<name>), so loading
// can be shown to refuse a DLL that lacks one.
#define CURL_STATICLIB
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <windows.h>

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

struct stand_in_handle {
    std::string url;
    curl_write_callback write = nullptr;
    void* write_data = nullptr;
    long response_code = 0;
};

// The number options the client set last, for stand_in_long_option.
std::map<int, long> long_options;

constexpr char manifest[] = R"({"000000ab": 7, "0000002a": 3})";

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The served file for a theme URL, read whole; false when there is none.
bool theme_file_bytes(const std::string& url, std::string& bytes)
{
    // The process's environment, which the tests change while this DLL is loaded.
    wchar_t folder[1024];
    const DWORD length = GetEnvironmentVariableW(L"HUEDIAL_STAND_IN_THEMES", folder, 1024);
    if (length == 0 || length >= 1024 || url.size() < 14)
        return false;
    // ".../00/00/002a.hdx" gives "0000002a.hdx".
    const std::string tail = url.substr(url.size() - 14);
    const std::string name = tail.substr(0, 2) + tail.substr(3, 2) + tail.substr(6);
    const std::wstring path = std::wstring(folder) + L"\\" + std::wstring(name.begin(), name.end());
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, got);
    std::fclose(file);
    return true;
}

} // namespace

#define STAND_IN extern "C" __declspec(dllexport)

#ifndef LEAVE_OUT_curl_global_init
STAND_IN CURLcode curl_global_init(long)
{
    return CURLE_OK;
}
#endif

#ifndef LEAVE_OUT_curl_easy_init
STAND_IN CURL* curl_easy_init()
{
    return new stand_in_handle;
}
#endif

#ifndef LEAVE_OUT_curl_easy_cleanup
STAND_IN void curl_easy_cleanup(CURL* handle)
{
    delete static_cast<stand_in_handle*>(handle);
}
#endif

#ifndef LEAVE_OUT_curl_easy_setopt
STAND_IN CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    auto& handle = *static_cast<stand_in_handle*>(curl);
    va_list arguments;
    va_start(arguments, option);
    if (option == CURLOPT_URL)
        handle.url = va_arg(arguments, const char*);
    else if (option == CURLOPT_WRITEFUNCTION)
        handle.write = va_arg(arguments, curl_write_callback);
    else if (option == CURLOPT_WRITEDATA)
        handle.write_data = va_arg(arguments, void*);
    else if (option < CURLOPTTYPE_OBJECTPOINT)
        long_options[option] = va_arg(arguments, long);
    va_end(arguments);
    return CURLE_OK;
}
#endif

#ifndef LEAVE_OUT_curl_easy_perform
STAND_IN CURLcode curl_easy_perform(CURL* curl)
{
    auto& handle = *static_cast<stand_in_handle*>(curl);
    handle.response_code = 0;
    std::string bytes;
    if (ends_with(handle.url, "/manifest.json"))
        bytes = manifest;
    else if (!ends_with(handle.url, ".hdx") || !theme_file_bytes(handle.url, bytes))
        return CURLE_COULDNT_CONNECT;
    // Delivered in pieces, as a transfer does.
    for (std::size_t at = 0; at < bytes.size(); at += 16384) {
        const std::size_t piece = std::min<std::size_t>(16384, bytes.size() - at);
        if (handle.write(bytes.data() + at, 1, piece, handle.write_data) != piece)
            return CURLE_WRITE_ERROR;
    }
    handle.response_code = 200;
    return CURLE_OK;
}
#endif

#ifndef LEAVE_OUT_curl_easy_getinfo
STAND_IN CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    va_list arguments;
    va_start(arguments, info);
    if (info == CURLINFO_FILETIME)
        *va_arg(arguments, long*) = -1;
    else if (info == CURLINFO_RESPONSE_CODE)
        *va_arg(arguments, long*) = static_cast<stand_in_handle*>(curl)->response_code;
    va_end(arguments);
    return CURLE_OK;
}
#endif

#ifndef LEAVE_OUT_curl_easy_strerror
STAND_IN const char* curl_easy_strerror(CURLcode)
{
    return "stand-in transfer failed";
}
#endif

// What the client set as a number option, -1 when it set none: shows the
// variadic calls reach the DLL intact.
STAND_IN long stand_in_long_option(int option)
{
    auto found = long_options.find(option);
    return found == long_options.end() ? -1 : found->second;
}
