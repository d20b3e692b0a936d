#pragma once
// UTF-8 to UTF-16 the way the Windows utilities hand texts to wide calls:
// through MultiByteToWideChar, up to the first NUL, terminator included.
#include <cstddef>
#include <string>

namespace vx1::win32 {

// False when the text does not convert (the length query yields nothing or
// the conversion another length); out then holds nothing usable.
bool utf8_to_utf16(const std::string& text, std::wstring& out);

// As above into a fixed buffer of capacity units, terminator included; false
// when the text does not fit or does not convert.
bool utf8_to_utf16(const std::string& text, wchar_t* buffer, std::size_t capacity);

} // namespace vx1::win32
