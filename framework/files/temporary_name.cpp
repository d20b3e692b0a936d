/*
 * Builds the names of temporary files as a dot, the target's name, the fixed tag and random
 * letters, and reads such names back. temporary_name cuts an over-long target name on a character
 * boundary so that the whole name fits the file system's limit. target_of_temporary accepts only
 * that exact form and returns the kept target name, with a flag for when it is long enough that it
 * may be a cut prefix.
 */
#include "framework/files/temporary_name.h"

#include "framework/files/path_limit.h"

namespace vx1::files {
namespace {

constexpr std::size_t name_limit = longest_name;
constexpr std::size_t tag_length = sizeof temporary_tag - 1;
// Room for the target's name in a temporary name.
constexpr std::size_t target_room = name_limit - temporary_path_growth;
// A cut lands short of the room by at most the rest of one character: three
// UTF-8 continuation bytes, or the low half of a UTF-16 surrogate pair.
constexpr std::size_t cut_slack = sizeof(name_text::value_type) == 1 ? 3 : 1;

// A unit that continues a character is a UTF-8 byte of the form 10xxxxxx, or the low half of a
// UTF-16 surrogate pair.
bool continues_character(name_text::value_type unit)
{
    if constexpr (sizeof(name_text::value_type) == 1)
        return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
    else
        return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool is_letter(name_text::value_type unit)
{
    // Only ASCII letters and digits count, the same set that the random suffix is drawn from.
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || (unit >= '0' && unit <= '9');
}

const name_text& tag()
{
    static const name_text text(temporary_tag, temporary_tag + tag_length);
    return text;
}

} // namespace

name_text temporary_name(const name_text& target_name, const name_text& letters)
{
    name_text kept = target_name;
    if (kept.size() > target_room) {
        std::size_t cut = target_room;
        // Backs the cut up while it falls inside a character. With room 10 and a three-byte
        // character at 8 to 10, units 10 and 9 continue it, so the cut lands on 8.
        while (cut > 0 && continues_character(kept[cut]))
            --cut;
        kept.resize(cut);
    }
    name_text name;
    name.reserve(1 + kept.size() + tag_length + letters.size());
    name += '.';
    name += kept;
    name += tag();
    name += letters;
    return name;
}

std::optional<temporary_target> target_of_temporary(const name_text& name)
{
    const std::size_t ending = tag_length + temporary_suffix_length;
    // The shortest accepted name is the dot, one unit of target name and the tag with its letters.
    if (name.size() < 1 + 1 + ending || name.size() > name_limit || name.front() != '.')
        return std::nullopt;
    const std::size_t tag_at = name.size() - ending;
    if (name.compare(tag_at, tag_length, tag()) != 0)
        return std::nullopt;
    for (std::size_t i = tag_at + tag_length; i < name.size(); ++i)
        if (!is_letter(name[i]))
            return std::nullopt;
    temporary_target target;
    target.kept = name.substr(1, tag_at - 1);
    // A kept name within cut_slack of the room may be what a cut left, so a caller must treat it
    // as possibly only a prefix of the target's name.
    target.maybe_cut = target.kept.size() + cut_slack >= target_room;
    return target;
}

} // namespace vx1::files
