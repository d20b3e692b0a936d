// A libcurl DLL of the tests' own: the easy calls the download client makes,
// answering every manifest request with one fixed manifest, without network.
// Built once whole and once per left-out call (LEAVE_OUT_<name>), so loading
// can be shown to refuse a DLL that lacks one.
#define CURL_STATICLIB
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>
#include <cstring>
#include <map>
#include <string>

namespace {

struct stand_in_handle {
    std::string url;
    curl_write_callback write = nullptr;
    void* write_data = nullptr;
};

// The number options the client set last, for stand_in_long_option.
std::map<int, long> long_options;

constexpr char manifest[] = R"({"000000ab": 7, "0000002a": 3})";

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
    const std::string suffix = "/manifest.json";
    if (handle.url.size() < suffix.size() || handle.url.compare(handle.url.size() - suffix.size(), suffix.size(), suffix) != 0)
        return CURLE_COULDNT_CONNECT;
    std::string bytes = manifest;
    if (handle.write(bytes.data(), 1, bytes.size(), handle.write_data) != bytes.size())
        return CURLE_WRITE_ERROR;
    return CURLE_OK;
}
#endif

#ifndef LEAVE_OUT_curl_easy_getinfo
STAND_IN CURLcode curl_easy_getinfo(CURL*, CURLINFO info, ...)
{
    va_list arguments;
    va_start(arguments, info);
    if (info == CURLINFO_FILETIME)
        *va_arg(arguments, long*) = -1;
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
