/*
 * Derives the user's primary language from the POSIX locale variables and finds the running
 * executable through /proc; the executable's file version is not available here and stays empty.
 */
#include "framework/host_facts.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace vx1 {

namespace {

struct language_code {
    std::string_view iso;
    int primary;
};

// The languages a user of the hosts is likely to run them in.
constexpr language_code known_languages[] = {
    {"ar", 0x01}, {"cs", 0x05}, {"da", 0x06}, {"de", primary_language_german},
    {"el", 0x08}, {"en", primary_language_english}, {"es", 0x0a}, {"fi", 0x0b},
    {"fr", primary_language_french}, {"he", 0x0d}, {"hu", 0x0e}, {"it", 0x10},
    {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ru", 0x19}, {"sv", 0x1d}, {"tr", 0x1f},
    {"zh", 0x04},
};

} // namespace

int primary_language_of_locale_name(const std::string& locale_name)
{
    if (locale_name.empty() || locale_name == "C" || locale_name == "POSIX" ||
        locale_name.rfind("C.", 0) == 0)
        return primary_language_english;
    // The language is everything before the territory, codeset or modifier.
    const std::string_view language =
        std::string_view(locale_name).substr(0, locale_name.find_first_of("_.@"));
    // For example "pt_BR.UTF-8" is cut to "pt" and gives 0x16; an unlisted code such as "xx" gives
    // primary_language_neutral.
    for (const language_code& code : known_languages)
        if (code.iso == language)
            return code.primary;
    return primary_language_neutral;
}

int thread_locale_primary_language()
{
    // Checked in POSIX precedence order: the first variable that is set and non-empty decides, and
    // none set means English.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return primary_language_of_locale_name(value);
    }
    return primary_language_english;
}

std::string executable_path()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink does not terminate the path, and a result that fills the whole buffer may be
    // truncated, so both count as failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(n));
    return path;
}

std::optional<tVersion> executable_file_version()
{
    return std::nullopt;
}

} // namespace vx1
