/*
 * Picks RapidJSON's recursive or iterative parser for a text by first scanning it once, without
 * allocating, for its deepest bracket nesting outside strings. Only texts nested beyond
 * json_recursion_limit pay for the iterative parser.
 */
#include "store/json_document.h"

namespace vx1 {

namespace {

// Deepest nesting of arrays and objects outside strings.
std::size_t json_nesting_depth(const char* text, std::size_t length)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            ++depth;
            if (depth > deepest)
                deepest = depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

} // namespace

void parse_json_document(rapidjson::Document& document, const char* text, std::size_t length)
{
    if (json_nesting_depth(text, length) <= json_recursion_limit)
        document.Parse(text, length);
    else
        document.Parse<rapidjson::kParseIterativeFlag>(text, length);
}

} // namespace vx1
