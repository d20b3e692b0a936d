#include "hosts/cli/strict_number.h"

#include <charconv>
#include <cmath>

namespace cli {

namespace {

// from_chars alone takes "inf", "nan" and a leading "-" before them; a
// decimal number here starts with a digit, a sign followed by a digit, or
// a point followed by a digit.
bool looks_decimal(std::string_view text)
{
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (at < text.size() && text[at] == '.')
        ++at;
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

std::string_view without_plus(std::string_view text)
{
    // from_chars refuses a leading "+", which users write ("+5").
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    return text;
}

std::string shown(double v)
{
    // The shortest text that reads back the same: "0", "360", "0.1".
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

} // namespace

std::optional<double> parse_number(std::string_view text, double lo, double hi)
{
    if (!looks_decimal(text))
        return std::nullopt;
    std::string_view digits = without_plus(text);
    double value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    if (!(value >= lo && value <= hi))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parse_whole_number(std::string_view text, std::int64_t lo, std::int64_t hi)
{
    if (!looks_decimal(text))
        return std::nullopt;
    std::string_view digits = without_plus(text);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (value < lo || value > hi)
        return std::nullopt;
    return value;
}

std::string number_error(std::string_view option, double lo, double hi, std::string_view text)
{
    return std::string(option) + " takes a number from " + shown(lo) + " to " + shown(hi) + ", not \"" +
           std::string(text) + "\"";
}

std::string whole_number_error(std::string_view option, std::int64_t lo, std::int64_t hi, std::string_view text)
{
    return std::string(option) + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
           ", not \"" + std::string(text) + "\"";
}

} // namespace cli
