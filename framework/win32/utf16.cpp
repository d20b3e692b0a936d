#include "framework/win32/utf16.h"

#include <climits>

#include <windows.h>

namespace vx1::win32 {

namespace {

// Units of text's UTF-16 form, terminator included; 0 when it cannot convert.
int utf16_units(const std::string& text)
{
    return ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
}

} // namespace

bool utf8_to_utf16(const std::string& text, std::wstring& out)
{
    const int units = utf16_units(text);
    if (units <= 0)
        return false;
    out.assign(static_cast<std::size_t>(units), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), units) != units)
        return false;
    out.pop_back(); // the terminator; the string keeps its own
    return true;
}

bool utf8_to_utf16(const std::string& text, wchar_t* buffer, std::size_t capacity)
{
    const int units = utf16_units(text);
    if (units <= 0 || static_cast<std::size_t>(units) > capacity || capacity > INT_MAX)
        return false;
    return ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, buffer, units) == units;
}

} // namespace vx1::win32
