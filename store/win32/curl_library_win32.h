#pragma once
// Finding the libcurl DLL and its calls, apart from the process-wide copy so
// tests can load any candidate.
// libcurl's header brings winsock2.h, which must come before windows.h.
#include "store/curl_calls.h"

#include <windows.h>

#include <string>

namespace vx1::win32 {

// The DLL names tried, in order.
inline constexpr const wchar_t* curl_dll_names[] = {L"libcurl-x64.dll", L"libcurl.dll"};

struct curl_dll {
    HMODULE module = nullptr;
    curl_calls calls{};
};

// Loads the DLL at path (its own dependencies from its folder and the system
// folder) and takes every call; false, with the DLL released, when it does
// not load or lacks one of them.
bool load_curl_dll(const std::wstring& path, curl_dll& out);

// Each name in folder (when not empty), then each name through the safe
// search (the application's and the system's folders): never the current
// folder, never PATH.
bool find_curl_dll(const std::wstring& folder, curl_dll& out);

} // namespace vx1::win32
