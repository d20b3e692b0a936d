// Bilingual texts and the string conversions. get_localized_text: only
// language 1 is German, plain text in front passes through unchanged, a
// wrapped segment gives its content to its own language only, and no result
// is longer than its text. UTF-8 / UTF-16: converting twice changes nothing
// more than converting once, and ASCII passes through. Casing, trimming,
// splitting and the number readers against what their headers promise.
#include <charconv>

#include "framework/localized_text.h"
#include "framework/string_utils.h"
#include "fuzz/fuzz_support.h"
#include "theme/tintset_file_serializer.h"

using namespace vx1;

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void check_localized(const std::string& text, int other_language)
{
    const std::string en = get_localized_text(language_english, text);
    const std::string de = get_localized_text(language_german, text);
    FUZZ_CHECK(en.size() <= text.size() && de.size() <= text.size());
    if (other_language != language_german)
        FUZZ_CHECK(get_localized_text(other_language, text) == en);
    if (text.find('{') == std::string::npos)
        FUZZ_CHECK(en == text && de == text);

    // Text before the first "{" is plain: it stays in front of every result.
    const std::size_t brace = text.find('{');
    const std::string plain = text.substr(0, brace == std::string::npos ? text.size() : brace);
    FUZZ_CHECK(en.compare(0, plain.size(), plain) == 0 && de.compare(0, plain.size(), plain) == 0);

    // A segment whose content has no braces belongs to its language alone.
    std::string content = text;
    std::erase_if(content, [](char c) { return c == '{' || c == '}'; });
    FUZZ_CHECK(get_localized_text(language_english, "{en:" + content + "}") == content);
    FUZZ_CHECK(get_localized_text(language_german, "{en:" + content + "}").empty());
    FUZZ_CHECK(get_localized_text(language_german, "x{de:" + content + "}y") == "x" + content + "y");
}

void check_unicode(const std::string& text)
{
    const wide_string wide = utf8_to_wide(text);
    const std::string narrow = wide_to_utf8(wide);
    FUZZ_CHECK(utf8_to_wide(narrow) == wide);
    FUZZ_CHECK(wide_to_utf8(utf8_to_wide(narrow)) == narrow);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x80; });
    if (ascii)
        FUZZ_CHECK(narrow == text && wide.size() == text.size());

    // The same bytes read as UTF-16 units, which may hold unpaired surrogates.
    wide_string units(text.size() / 2, 0);
    std::memcpy(units.data(), text.data(), units.size() * sizeof(wide_char));
    const std::string from_units = wide_to_utf8(units);
    FUZZ_CHECK(wide_to_utf8(utf8_to_wide(from_units)) == from_units);
}

void check_casing_and_trimming(const std::string& text)
{
    const std::string lower = to_lower(text);
    const std::string upper = to_upper(text);
    FUZZ_CHECK(lower.size() == text.size() && upper.size() == text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            FUZZ_CHECK(lower[i] == text[i] && upper[i] == text[i]);
    }
    FUZZ_CHECK(to_lower(upper) == lower && to_upper(lower) == upper);

    const std::string trimmed = trim_copy(text);
    FUZZ_CHECK(trimmed == trim_left_copy(trim_right_copy(text)));
    FUZZ_CHECK(trim_copy(trimmed) == trimmed);
    FUZZ_CHECK(trimmed.empty() || (!is_space(trimmed.front()) && !is_space(trimmed.back())));
    FUZZ_CHECK(text.find(trimmed) != std::string::npos);

    const std::string without = remove_char(text, ';');
    FUZZ_CHECK(without.find(';') == std::string::npos);
    FUZZ_CHECK(without.size() == text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), ';')));
}

void check_split(const std::string& text, std::uint32_t max_count)
{
    const std::vector<std::string> pieces = split(text, ';', max_count);
    FUZZ_CHECK(!pieces.empty());
    if (max_count > 0)
        FUZZ_CHECK(pieces.size() <= std::size_t{max_count} + 1);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        joined += (i == 0 ? "" : ";") + pieces[i];
    FUZZ_CHECK(joined == text || joined + ";" == text);
}

void check_numbers(const std::string& text)
{
    // Decimal: leading white space and "+" skipped, 0 for no digits or above 32 bits.
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    std::uint32_t expected = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), expected);
    if (error != std::errc())
        expected = 0;
    (void)end;
    FUZZ_CHECK(bytes_to_uint(string_to_bytes(text)) == expected);
    FUZZ_CHECK(bytes_to_string(string_to_bytes(text)) == text);
    FUZZ_CHECK(bytes_to_uint(uint_to_bytes(expected)) == expected);

    // Hexadecimal uids: unsigned text (no sign) reads as its leading digits.
    using serializer = tintset_file_serializer_v1;
    if (text.find_first_of("+-") == std::string::npos) {
        std::size_t h = 0;
        while (h < text.size() && is_space(text[h]))
            ++h;
        if (text.compare(h, 2, "0x") == 0 || text.compare(h, 2, "0X") == 0)
            h += 2;
        std::uint64_t value = 0;
        bool any = false;
        for (; h < text.size() && std::isxdigit(static_cast<unsigned char>(text[h])); ++h) {
            any = true;
            const int digit = std::isdigit(static_cast<unsigned char>(text[h]))
                                  ? text[h] - '0'
                                  : std::tolower(static_cast<unsigned char>(text[h])) - 'a' + 10;
            value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), 1ull << 33);
        }
        const std::uint32_t hex = !any ? 0 : value > 0xffffffffull ? 0xffffffffu : static_cast<std::uint32_t>(value);
        FUZZ_CHECK(serializer::hexToUnsignedInt(text) == hex);
    }
    FUZZ_CHECK(serializer::hexToUnsignedInt(serializer::unsignedIntToHexWithPrefixAndSuffix(expected, "0x", "")) ==
               expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    check_localized(text, static_cast<std::int8_t>(data[0]));
    check_unicode(text);
    check_casing_and_trimming(text);
    check_split(text, data[0] & 3u);
    check_numbers(text);
    return 0;
}
