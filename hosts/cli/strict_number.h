// The one number reader of the command-line tools. An option value is taken
// only when the whole text is a plain decimal number: no hexadecimal, no
// "inf" or "nan", no spaces, no trailing text, no fraction where a whole
// number is asked for, and nothing outside the option's range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// A finite decimal number ("-12", "0.5", "1e2") within [lo, hi].
std::optional<double> parse_number(std::string_view text, double lo, double hi);

// A whole decimal number ("-3", "16") within [lo, hi].
std::optional<std::int64_t> parse_whole_number(std::string_view text, std::int64_t lo, std::int64_t hi);

// The message for a value that failed one of the readers above, as
// "--angle takes a number from 0 to 360, not \"abc\"".
std::string number_error(std::string_view option, double lo, double hi, std::string_view text);
std::string whole_number_error(std::string_view option, std::int64_t lo, std::int64_t hi, std::string_view text);

} // namespace cli
