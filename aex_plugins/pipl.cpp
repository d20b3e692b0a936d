/*
 * Builds the PiPL byte image. It starts with a header holding version 1, a zero and the property
 * count. Each property follows as a signature, a key, a zero word, a length and a value padded to
 * four bytes. pipl_property_count must equal the number of put_property calls in make_pipl, which
 * is twelve.
 */
#include "aex_plugins/pipl.h"

#include <algorithm>
#include <string_view>

namespace vx1 {
namespace {

constexpr std::size_t entry_point_field_size = 16;

void put_u16(byte_vector& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put_u32(byte_vector& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// A four-character code as its 32-bit value, stored little-endian.
void put_code(byte_vector& out, std::string_view code)
{
    // The first character goes in the top byte, and put_u32 stores the low byte first, so the
    // code's characters land reversed in the file.
    put_u32(out, (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
                     (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3])));
}

byte_vector code_value(std::string_view code)
{
    byte_vector v;
    put_code(v, code);
    return v;
}

byte_vector u32_value(std::uint32_t x)
{
    byte_vector v;
    put_u32(v, x);
    return v;
}

byte_vector two_u16_value(std::uint16_t a, std::uint16_t b)
{
    byte_vector v;
    put_u16(v, a);
    put_u16(v, b);
    return v;
}

byte_vector pascal_string(std::string_view s)
{
    // Writes a length byte followed by the characters, with no terminator; the length must fit in
    // one byte.
    byte_vector v(s.size() + 1);
    v[0] = std::uint8_t(s.size());
    std::copy(s.begin(), s.end(), v.begin() + 1);
    return v;
}

void put_property(byte_vector& out, std::string_view key, const byte_vector& value)
{
    put_code(out, "8BIM");
    put_code(out, key);
    put_u32(out, 0);
    put_u32(out, std::uint32_t(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    // Pads the value to a multiple of four: a 2-byte value gets 2 zeros, and the 8-byte pascal
    // string of a seven-letter name gets none.
    out.insert(out.end(), (value.size() + 3) / 4 * 4 - value.size(), 0);
}

} // namespace

byte_vector make_pipl()
{
    byte_vector out;
    put_u16(out, 1);
    put_u32(out, 0);
    put_u32(out, pipl_property_count);

    // A fixed 16-byte field: the 14-character name followed by zero bytes that terminate it.
    byte_vector entry(entry_point_field_size, 0);
    std::string_view entry_name = "EntryPointFunc";
    std::copy(entry_name.begin(), entry_name.end(), entry.begin());

    put_property(out, "kind", code_value("eFKT"));
    put_property(out, "name", pascal_string("Huedial"));
    put_property(out, "catg", pascal_string("Vexmora"));
    put_property(out, "8664", entry);
    put_property(out, "ePVR", two_u16_value(2, 0));
    put_property(out, "eSVR", two_u16_value(13, 25));
    put_property(out, "eVER", u32_value(pipl_version_value));
    put_property(out, "eINF", byte_vector{0, 0});
    put_property(out, "eGLO", u32_value(pipl_global_flags));
    put_property(out, "eGL2", u32_value(pipl_global_flags2));
    put_property(out, "eMNA", pascal_string("Huedial"));
    put_property(out, "aeFL", u32_value(0));
    return out;
}

} // namespace vx1
