/*
 * Turns a save dialog request into helper arguments and back, and the helper's answer into text
 * and back, and refuses anything not understood. A request whose extensions pass
 * is_acceptable_extension comes back unchanged from parse_request, which starts from the defaults
 * that request_arguments leaves out.
 */
#include "platform/vstgui/posix/save_dialog/save_dialog_protocol.h"

#include <charconv>

namespace VSTGUI::save_dialog {

namespace {

constexpr const char* kTitle = "--title=";
constexpr const char* kStart = "--filename=";
constexpr const char* kParent = "--attach=";
// "--type=cube,3dl:All supported types": the extensions, a colon, the name.
constexpr const char* kType = "--type=";

// Compares only the prefix, so a shorter text simply fails; rest is set only on a match.
bool starts_with(const std::string& text, const char* prefix, std::string& rest)
{
    const std::string p(prefix);
    if (text.compare(0, p.size(), p) != 0)
        return false;
    rest = text.substr(p.size());
    return true;
}

template <typename Number>
bool whole_number(const std::string& text, Number& value)
{
    // Twenty digits hold any 64-bit unsigned value; from_chars rejects a sign, spaces and values
    // beyond Number's range, and the end check rejects trailing text such as "12x".
    if (text.empty() || text.size() > 20)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parse_type(const std::string& text, file_type& type)
{
    // No extension can hold a colon, so the first colon ends the list and the name may hold more
    // colons; e.g. "cube,3dl:All: types" gives cube and 3dl named "All: types".
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    type.name = text.substr(colon + 1);
    type.extensions.clear();
    std::size_t begin = 0;
    // Each pass takes the text up to the next comma or the colon; an empty piece, as from
    // "cube,:x" or ",cube:x", fails the extension check.
    while (begin <= colon) {
        std::size_t end = text.find(',', begin);
        if (end == std::string::npos || end > colon)
            end = colon;
        const std::string extension = text.substr(begin, end - begin);
        if (!is_acceptable_extension(extension))
            return false;
        type.extensions.push_back(extension);
        begin = end + 1;
    }
    return !type.extensions.empty();
}

} // namespace

bool is_acceptable_extension(const std::string& text)
{
    // The refused characters would split the comma list or the colon, act as glob characters in
    // "*.ext" patterns, or form a path part.
    if (text.empty() || text.front() == '.')
        return false;
    for (const char c : text)
        if (c == '/' || c == ',' || c == ':' || c == '*' || c == '?' || c == '[' || c == ']' || c == '\0' ||
            c == '\n')
            return false;
    return true;
}

std::vector<std::string> request_arguments(const request& r)
{
    std::vector<std::string> arguments;
    if (!r.title.empty())
        arguments.push_back(kTitle + r.title);
    if (!r.start.empty())
        arguments.push_back(kStart + r.start);
    if (r.parent != 0)
        arguments.push_back(kParent + std::to_string(r.parent));
    for (const file_type& type : r.types) {
        std::string argument = kType;
        for (std::size_t i = 0; i < type.extensions.size(); ++i)
            argument += (i ? "," : "") + type.extensions[i];
        arguments.push_back(argument + ":" + type.name);
    }
    return arguments;
}

bool parse_request(const std::vector<std::string>& arguments, request& r, std::string& error)
{
    r = request{};
    for (const std::string& argument : arguments) {
        std::string value;
        if (starts_with(argument, kTitle, value)) {
            r.title = value;
        } else if (starts_with(argument, kStart, value)) {
            r.start = value;
        } else if (starts_with(argument, kParent, value)) {
            // Zero is refused because it means no parent and is never written.
            if (!whole_number(value, r.parent) || r.parent == 0) {
                error = "not a window id: " + argument;
                return false;
            }
        } else if (starts_with(argument, kType, value)) {
            file_type type;
            if (!parse_type(value, type)) {
                error = "not a file type (extensions, a colon, a name): " + argument;
                return false;
            }
            r.types.push_back(std::move(type));
        } else {
            error = "unknown argument: " + argument;
            return false;
        }
    }
    return true;
}

std::string format_answer(const answer& a)
{
    // The index comes first so that the path, read to the end, may hold newlines.
    return std::to_string(a.type) + "\n" + a.path;
}

bool parse_answer(const std::string& text, std::size_t type_count, answer& a)
{
    const std::size_t line_end = text.find('\n');
    if (line_end == std::string::npos)
        return false;
    std::size_t type = 0;
    if (!whole_number(text.substr(0, line_end), type))
        return false;
    const std::string path = text.substr(line_end + 1);
    // With no types only index 0 is taken; e.g. "1\n/tmp/a.cube" passes with two types and fails
    // with one.
    if (path.empty() || path.find('\0') != std::string::npos || (type_count != 0 && type >= type_count) ||
        (type_count == 0 && type != 0))
        return false;
    a.type = type;
    a.path = path;
    return true;
}

} // namespace VSTGUI::save_dialog
