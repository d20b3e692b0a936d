/*
 * Walks a tool's argv one argument at a time and reads each option's value from the argument after
 * it. Values are read as raw text, as strict numbers through the shared number reader, or as one
 * of a fixed set of words. Any missing or bad value ends the process at once with status 2 and a
 * message naming the tool, so callers never get an invalid result back.
 */
#include "hosts/cli/option_reader.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "hosts/cli/strict_number.h"

namespace cli {

// index_ starts at 0, so the first next() moves to argv[1] and the program's own name is never
// read as an option.
option_reader::option_reader(const char* tool, int argc, char** argv) : tool_(tool), argc_(argc), argv_(argv) {}

// next() must be called before argument() has a value; once it returns false, index_ stays at or
// past argc_.
bool option_reader::next()
{
    if (++index_ >= argc_)
        return false;
    argument_ = argv_[index_];
    return true;
}

const char* option_reader::value(const char* option)
{
    // With "--angle" as the last argument, index_ + 1 equals argc_ and the tool ends here rather
    // than reading past argv.
    if (index_ + 1 >= argc_)
        fail(std::string(option) + " needs a value");
    // Consumes the value, so the following next() moves to the argument after it.
    return argv_[++index_];
}

double option_reader::number(const char* option, double lo, double hi)
{
    const char* text = value(option);
    const std::optional<double> v = parse_number(text, lo, hi);
    // parse_number also refuses "nan", "inf", hexadecimal and trailing text, so every such value
    // ends here with the range in the message.
    if (!v)
        fail(number_error(option, lo, hi, text));
    return *v;
}

std::int64_t option_reader::whole_number(const char* option, std::int64_t lo, std::int64_t hi)
{
    const char* text = value(option);
    const std::optional<std::int64_t> v = parse_whole_number(text, lo, hi);
    if (!v)
        fail(whole_number_error(option, lo, hi, text));
    return *v;
}

std::string option_reader::choice(const char* option, std::initializer_list<const char*> choices)
{
    const std::string text = value(option);
    std::string listed;
    for (const char* c : choices) {
        if (text == c)
            return text;
        // Builds the message list as it goes, so {"8", "16"} gives "8 or 16".
        listed += listed.empty() ? c : std::string(" or ") + c;
    }
    // fail never returns, which is why no value follows the loop.
    fail(std::string(option) + " takes " + listed + ", not \"" + text + "\"");
}

void option_reader::fail(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s\n", tool_, message.c_str());
    std::exit(2);
}

void option_reader::usage_error(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", tool_, message.c_str(), tool_);
    std::exit(2);
}

void option_reader::unknown_option() const { usage_error("unknown option " + argument_); }

const char* const grade_option_help =
    "  --angle DEG        wheel position, 0 to 360 (default 0)\n"
    "  --strength N       how much of the theme's look, 0 to 100 (default 0)\n"
    "  --hue N            the theme's hue change in percent, 0 to 200 (default 100)\n"
    "  --chroma N         the theme's chroma change in percent, 0 to 200 (default 100)\n"
    "  --luminance N      the theme's luminance change in percent, 0 to 200 (default 100)\n";

} // namespace cli
