#include "framework/posix/dialog_environment.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include <langinfo.h>
#include <locale.h>

namespace vx1::posix {

namespace {

// Part of every glibc, whatever locales the system has installed.
constexpr const char* utf8_character_type = "C.UTF-8";

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::string_view value_of(std::string_view entry)
{
    const std::size_t equals = entry.find('=');
    return equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
}

bool is_locale_variable(std::string_view name) { return name == "LANG" || name.starts_with("LC_"); }

// What the variable with that name says, when it is set and not empty (an
// empty one counts as unset).
std::optional<std::string> setting(const std::vector<std::string>& entries, std::string_view name)
{
    for (const std::string& entry : entries)
        if (name_of(entry) == name && !value_of(entry).empty())
            return std::string(value_of(entry));
    return std::nullopt;
}

bool installed(const std::string& locale)
{
    const locale_t made = ::newlocale(LC_ALL_MASK, locale.c_str(), locale_t(nullptr));
    if (!made)
        return false;
    ::freelocale(made);
    return true;
}

bool installed_utf8(const std::optional<std::string>& locale)
{
    if (!locale)
        return false;
    const locale_t made = ::newlocale(LC_CTYPE_MASK, locale->c_str(), locale_t(nullptr));
    if (!made)
        return false;
    const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, made), "UTF-8") == 0;
    ::freelocale(made);
    return utf8;
}

// The locale the variables give the character type, by the POSIX order.
std::optional<std::string> character_type(const std::vector<std::string>& entries)
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (auto value = setting(entries, name))
            return value;
    return std::nullopt;
}

void unset(std::vector<std::string>& entries, std::string_view name)
{
    std::erase_if(entries, [name](const std::string& entry) { return name_of(entry) == name; });
}

} // namespace

std::vector<std::string> dialog_environment(const char* const* environment)
{
    std::vector<std::string> entries;
    for (const char* const* entry = environment; entry && *entry; ++entry)
        entries.emplace_back(*entry);

    const bool every_locale_installed = std::all_of(entries.begin(), entries.end(), [](const std::string& entry) {
        return !is_locale_variable(name_of(entry)) || value_of(entry).empty() ||
               installed(std::string(value_of(entry)));
    });
    if (every_locale_installed && installed_utf8(character_type(entries)))
        return entries;

    // LC_ALL overrides every other variable: the same locale as LANG, with
    // the LC_ variables it hid gone, says the same and lets LC_CTYPE count.
    if (const std::optional<std::string> all = setting(entries, "LC_ALL")) {
        std::erase_if(entries, [](const std::string& entry) { return is_locale_variable(name_of(entry)); });
        entries.push_back("LANG=" + *all);
    }
    // One locale that is not installed puts the helper in plain ASCII for
    // everything; without its variable only that category falls back.
    std::erase_if(entries, [](const std::string& entry) {
        return is_locale_variable(name_of(entry)) && !value_of(entry).empty() &&
               !installed(std::string(value_of(entry)));
    });
    if (!installed_utf8(character_type(entries))) {
        unset(entries, "LC_CTYPE");
        entries.push_back(std::string("LC_CTYPE=") + utf8_character_type);
    }
    return entries;
}

} // namespace vx1::posix
