#pragma once
// Facts about the process the plug-in runs in, for the host objects: the
// language of the calling thread's locale and the running executable.
#include "framework/host_event.h"

#include <optional>
#include <string>

namespace vx1 {

// Windows primary-language codes (the low 10 bits of a locale id).
inline constexpr int primary_language_neutral = 0x00;
inline constexpr int primary_language_german = 0x07;
inline constexpr int primary_language_english = 0x09;
inline constexpr int primary_language_french = 0x0c;

// The primary language of the calling thread's locale. On Linux: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty; the C locale and no
// setting at all count as English, a language without a code here as neutral.
int thread_locale_primary_language();

// The value a host object's get_language reports for a primary language:
// 1 for German, 0 (English) for every other.
constexpr int host_language_from_primary(int primary_language) noexcept
{
    return primary_language == primary_language_german ? 1 : 0;
}

// The full path of the running executable; empty when it cannot be learnt.
std::string executable_path();

// The running executable's file version; none when it carries no version
// resource (always so on Linux).
std::optional<tVersion> executable_file_version();

// The language part of a POSIX locale name ("de_AT.UTF-8" gives German).
int primary_language_of_locale_name(const std::string& locale_name);

} // namespace vx1
