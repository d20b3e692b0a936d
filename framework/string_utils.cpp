/*
 * ASCII-only text helpers and UTF-8/UTF-16 conversion for both std::string and wide_string. Each
 * public overload forwards to a template that works on either unit type, so both follow the same
 * rules. Case mapping and trimming touch only ASCII letters and whitespace and leave every other
 * unit as it is. utf8_to_wide validates each sequence with classify_lead and turns ill-formed
 * input into U+FFFD. wide_to_utf8 joins surrogate pairs and replaces lone surrogates, and both
 * conversions drop trailing zero units. The byte_vector helpers copy bytes as text and parse or
 * print decimal numbers.
 */
#include "framework/string_utils.h"

namespace vx1 {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

template <class Unit>
constexpr bool is_ascii_space(Unit u) noexcept
{
    // Space plus the range from tab to carriage return: tab, line feed, vertical tab, form feed
    // and carriage return.
    return u == Unit(' ') || (u >= Unit('\t') && u <= Unit('\r'));
}

template <class Unit>
constexpr Unit ascii_lower(Unit u) noexcept
{
    return (u >= Unit('A') && u <= Unit('Z')) ? Unit(u - Unit('A') + Unit('a')) : u;
}

template <class Unit>
constexpr Unit ascii_upper(Unit u) noexcept
{
    return (u >= Unit('a') && u <= Unit('z')) ? Unit(u - Unit('a') + Unit('A')) : u;
}

template <class String, class Map>
String map_units(const String& text, Map map)
{
    String result = text;
    for (auto& u : result)
        u = map(u);
    return result;
}

template <class String>
void trim_left_impl(String& text)
{
    std::size_t i = 0;
    while (i < text.size() && is_ascii_space(text[i]))
        ++i;
    text.erase(0, i);
}

template <class String>
void trim_right_impl(String& text)
{
    std::size_t n = text.size();
    while (n > 0 && is_ascii_space(text[n - 1]))
        --n;
    text.erase(n);
}

template <class String, class Unit>
String remove_char_impl(const String& text, Unit c)
{
    String result;
    result.reserve(text.size());
    for (Unit u : text) {
        if (u != c)
            result.push_back(u);
    }
    return result;
}

// Splits at every delimiter, keeping empty pieces between adjacent delimiters: "a,b,,c" gives "a",
// "b", "" and "c".
template <class String, class Unit>
std::vector<String> split_impl(const String& text, Unit delimiter, std::uint32_t max_count)
{
    std::vector<String> pieces;
    std::size_t p = 0;
    std::uint32_t i = 0;
    for (;;) {
        std::size_t q = text.find(delimiter, p);
        if (q == String::npos)
            q = text.size();
        // max_count 0 means no limit. Otherwise, after max_count cuts the rest becomes the last
        // piece, delimiters included: "a,b,,c" with 2 gives "a", "b" and ",c".
        if (max_count != 0 && i >= max_count) {
            pieces.push_back(text.substr(p));
            return pieces;
        }
        pieces.push_back(text.substr(p, q - p));
        p = q < text.size() ? q + 1 : q;
        ++i;
        // Text ending in a delimiter gets no empty last piece ("a," gives just "a"), while empty
        // text gives one empty piece.
        if (p >= text.size())
            return pieces;
    }
}

template <class String>
void drop_trailing_zeros(String& text)
{
    // Only zero units at the end are removed; zeros followed by other units stay.
    while (!text.empty() && text.back() == 0)
        text.pop_back();
}

void append_utf16(wide_string& out, char32_t cp)
{
    // Code points from U+10000 become a surrogate pair. U+1F600 minus 0x10000 is 0xF600, giving
    // high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
    if (cp < 0x10000) {
        out.push_back(static_cast<wide_char>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<wide_char>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wide_char>(0xDC00 + (cp & 0x3FF)));
    }
}

// Callers pass values up to U+10FFFF, which four bytes hold. For example, U+00E9 becomes 0xC0 | 3
// = 0xC3, then 0x80 | 0x29 = 0xA9.
void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The range of the second byte allowed after a lead byte, per the UTF-8
// well-formed table: it excludes overlong forms, surrogates and code points
// above U+10FFFF.
struct lead_info {
    int length;
    unsigned char second_low;
    unsigned char second_high;
};

// A length of 0 marks bytes that cannot start a sequence. These are the continuation bytes 80 to
// BF, C0 and C1, which could only begin overlong forms, and F5 and above, which would exceed
// U+10FFFF.
lead_info classify_lead(unsigned char b) noexcept
{
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

std::string to_lower(const std::string& text)
{
    return map_units(text, ascii_lower<char>);
}

wide_string to_lower(const wide_string& text)
{
    return map_units(text, ascii_lower<wide_char>);
}

std::string to_upper(const std::string& text)
{
    return map_units(text, ascii_upper<char>);
}

wide_string to_upper(const wide_string& text)
{
    return map_units(text, ascii_upper<wide_char>);
}

void trim_left(std::string& text)
{
    trim_left_impl(text);
}

void trim_left(wide_string& text)
{
    trim_left_impl(text);
}

void trim_right(std::string& text)
{
    trim_right_impl(text);
}

void trim_right(wide_string& text)
{
    trim_right_impl(text);
}

void trim(std::string& text)
{
    trim_left_impl(text);
    trim_right_impl(text);
}

void trim(wide_string& text)
{
    trim_left_impl(text);
    trim_right_impl(text);
}

std::string trim_left_copy(std::string text)
{
    trim_left_impl(text);
    return text;
}

wide_string trim_left_copy(wide_string text)
{
    trim_left_impl(text);
    return text;
}

std::string trim_right_copy(std::string text)
{
    trim_right_impl(text);
    return text;
}

wide_string trim_right_copy(wide_string text)
{
    trim_right_impl(text);
    return text;
}

std::string trim_copy(std::string text)
{
    trim(text);
    return text;
}

wide_string trim_copy(wide_string text)
{
    trim(text);
    return text;
}

std::string remove_char(const std::string& text, char c)
{
    return remove_char_impl(text, c);
}

wide_string remove_char(const wide_string& text, wide_char c)
{
    return remove_char_impl(text, c);
}

std::vector<std::string> split(const std::string& text, char delimiter, std::uint32_t max_count)
{
    return split_impl(text, delimiter, max_count);
}

std::vector<wide_string> split(const wide_string& text, wide_char delimiter, std::uint32_t max_count)
{
    return split_impl(text, delimiter, max_count);
}

wide_string utf8_to_wide(const std::string& text)
{
    wide_string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<wide_char>(b));
            ++i;
            continue;
        }
        const lead_info lead = classify_lead(b);
        if (lead.length == 0) {
            out.push_back(static_cast<wide_char>(replacement_character));
            ++i;
            continue;
        }
        // Consume the longest well-formed prefix; an incomplete one becomes
        // a single U+FFFD and decoding resumes at the offending byte.
        char32_t cp = b & (0xFF >> (lead.length + 1));
        // cp starts from the lead's payload bits: mask 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. j
        // walks the continuation bytes.
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < lead.length; ++k, ++j) {
            if (j >= n) {
                complete = false;
                break;
            }
            const auto c = static_cast<unsigned char>(text[j]);
            // Only the second byte has a narrowed range, which rules out overlongs, surrogates and
            // values above U+10FFFF; later bytes need only be continuations. E0 80 80 fails here,
            // since 0x80 is below 0xA0.
            const unsigned char low = k == 1 ? lead.second_low : 0x80;
            const unsigned char high = k == 1 ? lead.second_high : 0xBF;
            if (c < low || c > high) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (complete)
            append_utf16(out, cp);
        else
            out.push_back(static_cast<wide_char>(replacement_character));
        // On failure j stops at the offending byte or the end, so that byte is decoded afresh: E2
        // 82 41 gives U+FFFD, then "A".
        i = j;
    }
    drop_trailing_zeros(out);
    return out;
}

std::string wide_to_utf8(const wide_string& text)
{
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Units are read as 16-bit values, whatever the signedness of wide_char.
        const auto u = static_cast<char32_t>(static_cast<std::uint16_t>(text[i]));
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(text[i + 1]));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone high or low surrogate is written as U+FFFD, the bytes EF BF BD.
        if (u >= 0xD800 && u <= 0xDFFF)
            append_utf8(out, replacement_character);
        else
            append_utf8(out, u);
    }
    drop_trailing_zeros(out);
    return out;
}

byte_vector string_to_bytes(const std::string& text)
{
    return byte_vector(text.begin(), text.end());
}

std::string bytes_to_string(const byte_vector& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Skips leading ASCII whitespace and one '+', then reads decimal digits up to the first non-digit,
// so " 42x" gives 42. No digit, a minus sign, or a value above 4294967295 gives 0, so 0 also
// stands for failure.
std::uint32_t bytes_to_uint(const byte_vector& bytes)
{
    const std::string text = bytes_to_string(bytes);
    std::size_t i = 0;
    while (i < text.size() && is_ascii_space(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    std::uint64_t value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // Checked after each digit, so value stays below ten times 2^32 and the 64-bit arithmetic
        // cannot wrap.
        if (value > 0xFFFFFFFFull)
            return 0;
        any = true;
    }
    return any ? static_cast<std::uint32_t>(value) : 0;
}

byte_vector uint_to_bytes(std::uint32_t value)
{
    return string_to_bytes(std::to_string(value));
}

byte_vector int_to_bytes(std::int32_t value)
{
    return string_to_bytes(std::to_string(value));
}

} // namespace vx1
