#pragma once
// Narrow strings hold UTF-8 bytes; wide strings hold UTF-16 code units on
// every platform. Casing and whitespace are ASCII only, whatever the process
// locale, and surrogate pairs are never combined by the unit-wise functions.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/byte_vector.h"

namespace vx1 {

#ifdef _WIN32
using wide_char = wchar_t;
#else
using wide_char = char16_t;
#endif
using wide_string = std::basic_string<wide_char>;

std::string to_lower(const std::string& text);
wide_string to_lower(const wide_string& text);
std::string to_upper(const std::string& text);
wide_string to_upper(const wide_string& text);

// Whitespace: space, tab, line feed, vertical tab, form feed, carriage return.
void trim_left(std::string& text);
void trim_left(wide_string& text);
void trim_right(std::string& text);
void trim_right(wide_string& text);
void trim(std::string& text);
void trim(wide_string& text);
std::string trim_left_copy(std::string text);
wide_string trim_left_copy(wide_string text);
std::string trim_right_copy(std::string text);
wide_string trim_right_copy(wide_string text);
std::string trim_copy(std::string text);
wide_string trim_copy(wide_string text);

std::string remove_char(const std::string& text, char c);
wide_string remove_char(const wide_string& text, wide_char c);

// Pieces between delimiters. With max_count n > 0 at most n + 1 pieces: the
// last holds the unsplit rest. The empty text gives one empty piece; a
// trailing delimiter gives no empty last piece.
std::vector<std::string> split(const std::string& text, char delimiter, std::uint32_t max_count = 0);
std::vector<wide_string> split(const wide_string& text, wide_char delimiter, std::uint32_t max_count = 0);

// Malformed input is replaced by U+FFFD (one per maximal ill-formed
// subsequence), never reported. Trailing 0 units are dropped.
wide_string utf8_to_wide(const std::string& text);
std::string wide_to_utf8(const wide_string& text);

byte_vector string_to_bytes(const std::string& text);
std::string bytes_to_string(const byte_vector& bytes);
// Decimal text after optional leading whitespace and '+'; 0 when no number can
// be read, for a minus sign, and for a number above 4294967295.
std::uint32_t bytes_to_uint(const byte_vector& bytes);
byte_vector uint_to_bytes(std::uint32_t value);
byte_vector int_to_bytes(std::int32_t value);

} // namespace vx1
