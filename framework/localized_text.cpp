/*
 * Splits a text into plain runs and language segments, copying the plain runs and only the
 * segments whose two-character code matches. For example, "a{de:x}b" gives "ab" for English and
 * "axb" for German.
 */
#include "framework/localized_text.h"

namespace vx1 {

namespace {

// A segment is "{", a two-character code, ":", its content and the matching
// "}". Returns the position of that "}" or npos when the text ends first.
std::size_t find_segment_end(std::string_view text, std::size_t open)
{
    // Braces inside a segment are counted, so a "}" that closes an inner "{" does not end the
    // segment.
    int depth = 0;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string get_localized_text(int language, std::string_view text)
{
    const std::string_view wanted = language == language_german ? "de" : "en";
    std::string result;
    std::size_t plain_start = 0;
    std::size_t scan = 0;
    for (;;) {
        const std::size_t open = text.find('{', scan);
        if (open == std::string_view::npos)
            break;
        // A "{" without ":" three characters later is not a segment opener and stays plain;
        // scanning resumes just after it.
        if (open + 3 >= text.size() || text[open + 3] != ':') {
            scan = open + 1;
            continue;
        }
        const std::size_t close = find_segment_end(text, open);
        // An unclosed segment stops the search, and everything from plain_start is appended as
        // plain text.
        if (close == std::string_view::npos)
            break;
        result.append(text.substr(plain_start, open - plain_start));
        if (text.substr(open + 1, 2) == wanted)
            result.append(text.substr(open + 4, close - (open + 4)));
        plain_start = close + 1;
        scan = plain_start;
    }
    result.append(text.substr(plain_start));
    return result;
}

} // namespace vx1
