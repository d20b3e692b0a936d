#include "hosts/cli/option_reader.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "hosts/cli/strict_number.h"

namespace cli {

option_reader::option_reader(const char* tool, int argc, char** argv) : tool_(tool), argc_(argc), argv_(argv) {}

bool option_reader::next()
{
    if (++index_ >= argc_)
        return false;
    argument_ = argv_[index_];
    return true;
}

const char* option_reader::value(const char* option)
{
    if (index_ + 1 >= argc_)
        fail(std::string(option) + " needs a value");
    return argv_[++index_];
}

double option_reader::number(const char* option, double lo, double hi)
{
    const char* text = value(option);
    const std::optional<double> v = parse_number(text, lo, hi);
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

void option_reader::fail(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s\n", tool_, message.c_str());
    std::exit(2);
}

} // namespace cli
