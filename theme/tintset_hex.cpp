// The hexadecimal theme-file names: "theme_" + eight hex digits of the uid + ".hdx".
#include <cstdio>
#include <sstream>

#include "theme/tintset_file_serializer.h"

namespace vx1 {

std::string tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(std::uint32_t value,
                                                                            const char* prefix,
                                                                            const char* suffix)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
    std::string out;
    if (prefix)
        out += prefix;
    out += digits;
    if (suffix)
        out += suffix;
    return out;
}

std::uint32_t tintset_file_serializer_v1::hexToUnsignedInt(const std::string& text)
{
    // A stream in hexadecimal mode sets 0 when it finds no digits and the
    // largest value when the number does not fit.
    std::istringstream in(text);
    std::uint32_t value = 0;
    in >> std::hex >> value;
    return value;
}

} // namespace vx1
