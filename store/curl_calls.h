#pragma once
// The libcurl easy-interface calls the download client makes, reached through
// one table. On Linux the table holds the linked library's functions; on
// Windows they come from a libcurl DLL loaded at run time, so a module that
// finds no DLL still loads and only its downloads are missing.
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

// The process's libcurl, looked for once; nullptr when there is none (or it
// lacks a call), and then the client makes no transfer handle.
const curl_calls* curl_library();

} // namespace vx1
