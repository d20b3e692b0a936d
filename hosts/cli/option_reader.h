// Walks a tool's command line: an option's value is the next argument, and a
// missing or badly formed value ends the tool with status 2 and a message
// naming the tool and the option. Every tool follows the same conventions:
// --help (or -h) shows the options with their defaults and ranges and exits
// 0; any usage error is one line, with the hint to --help where the line
// alone does not say what to write, and exit status 2.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace cli {

class option_reader {
public:
    option_reader(const char* tool, int argc, char** argv);

    // Moves to the next argument; false past the last one.
    bool next();
    const std::string& argument() const { return argument_; }

    const char* value(const char* option);
    double number(const char* option, double lo, double hi);
    std::int64_t whole_number(const char* option, std::int64_t lo, std::int64_t hi);
    // The value, which must be one of the choices ("8", "16").
    std::string choice(const char* option, std::initializer_list<const char*> choices);

    // Ends the tool: "<tool>: <message>" and exit status 2.
    [[noreturn]] void fail(const std::string& message) const;
    // Ends the tool: "<tool>: <message> (<tool> --help lists the options)", 2.
    [[noreturn]] void usage_error(const std::string& message) const;
    // The current argument as an unknown option, ended with usage_error.
    [[noreturn]] void unknown_option() const;

    const char* tool_;
    int argc_;
    char** argv_;
    int index_ = 0;
    std::string argument_;
};

// The --help lines of the grade options, with the effect's ranges and
// defaults: what every tool that takes them shows.
extern const char* const grade_option_help;

// The grade options both render tools take (--angle, --strength, --hue,
// --chroma, --luminance), within the effect's parameter ranges. True when the
// current argument was one of them.
template <typename grade_settings>
bool read_grade_option(option_reader& options, grade_settings& settings)
{
    const std::string& a = options.argument();
    if (a == "--angle")
        settings.angle = options.number("--angle", 0, 360);
    else if (a == "--strength")
        settings.strength = options.number("--strength", 0, 100);
    else if (a == "--hue")
        settings.hue = options.number("--hue", 0, 200);
    else if (a == "--chroma")
        settings.chroma = options.number("--chroma", 0, 200);
    else if (a == "--luminance")
        settings.luminance = options.number("--luminance", 0, 200);
    else
        return false;
    return true;
}

} // namespace cli
