// Option values of the command-line tools are read whole and strictly.
#include "hosts/cli/strict_number.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// An input text and the value parse_number should give for it; an empty optional means the text
// must be refused.
struct number_case {
    const char* text;
    std::optional<double> expected;
};

TEST(StrictNumber, TakesOnlyWholeDecimalTextWithinTheRange)
{
    // The range is 0 to 360 inclusive: "360" passes while "360.0001" and "-1" fail. A sign, a
    // leading dot and an exponent are accepted; hexadecimal, infinities, NaN, surrounding
    // whitespace and trailing characters are refused.
    const number_case cases[] = {
        {"0", 0.0},          {"360", 360.0},      {"12.5", 12.5},     {"-0", 0.0},       {"+7", 7.0},
        {".5", 0.5},         {"1e2", 100.0},      {"2.5E1", 25.0},    {"0x10", {}},      {"0X1p3", {}},
        {"abc", {}},         {"", {}},            {" 5", {}},         {"5 ", {}},        {"5abc", {}},
        {"1e", {}},          {"inf", {}},         {"-inf", {}},       {"nan", {}},       {"infinity", {}},
        {"1e400", {}},       {"1e9", {}},         {"-1", {}},         {"360.0001", {}},  {"+-5", {}},
        {"--5", {}},         {".", {}},           {"-", {}},          {"1,5", {}},       {"5\n", {}},
    };
    for (const number_case& c : cases)
        EXPECT_EQ(cli::parse_number(c.text, 0, 360), c.expected) << '"' << c.text << '"';
}

TEST(StrictNumber, WholeNumbersRefuseFractionsAndOverflow)
{
    struct whole_case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // With the range 1 to 1024, "2.0" and "1e1" fail even though their values are whole. "0" and
    // "1025" fall just outside, a 20-digit text is refused, and "012" reads as decimal 12.
    const whole_case cases[] = {
        {"1", 1},       {"1024", 1024}, {"+4", 4},     {"2.5", {}},  {"2.0", {}},   {"1e1", {}},
        {"0x10", {}},   {"0", {}},      {"1025", {}},  {"", {}},     {"4 ", {}},    {"99999999999999999999", {}},
        {"-3", {}},     {"012", 12},
    };
    for (const whole_case& c : cases)
        EXPECT_EQ(cli::parse_whole_number(c.text, 1, 1024), c.expected) << '"' << c.text << '"';
    // The most negative int64 parses when the range's lower bound is that same value, so the bound
    // is inclusive even at the type's limit.
    EXPECT_EQ(cli::parse_whole_number("-9223372036854775808", std::numeric_limits<std::int64_t>::min(), 0),
              std::numeric_limits<std::int64_t>::min());
}

TEST(StrictNumber, ErrorsNameTheOptionTheRangeAndTheText)
{
    EXPECT_EQ(cli::number_error("--angle", 0, 360, "0x10"), "--angle takes a number from 0 to 360, not \"0x10\"");
    // Fractional bounds print as 0.1 and 2.5, and the refused text is quoted as given.
    EXPECT_EQ(cli::number_error("--gamma", 0.1, 2.5, "x"), "--gamma takes a number from 0.1 to 2.5, not \"x\"");
    EXPECT_EQ(cli::whole_number_error("--threads", 1, 1024, "2.5"),
              "--threads takes a whole number from 1 to 1024, not \"2.5\"");
}

} // namespace
