#pragma once
// The libcurl easy-interface calls the download client makes, reached through
// one table: the functions of the libcurl the modules link (statically on
// Windows, where nothing ships beside the plug-in files).
#include <curl/curl.h>

namespace vx1 {

struct curl_calls {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
};

// The process's libcurl; the client makes no transfer handle without one.
const curl_calls* curl_library();

} // namespace vx1
