/*
 * Turns ids and small indices into the four-character codes Photoshop descriptors use, and bytes
 * into hexadecimal text and back; enumeration_code and enumeration_index are inverses over 0 to
 * 14, and from_hex_chars reverses to_hex_text for any non-empty buffer.
 */
#include "ps_plugins/ps_descriptor_keys.h"

namespace vx1 {
namespace {

constexpr std::string_view key_alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr std::string_view enumeration_digits = "0123456789ABCDE";
constexpr std::uint32_t enumeration_prefix = 0x50525600; // 'PRV' and a digit
constexpr char hex_digits[] = "0123456789abcdef";

// Accepts either case; any other character yields 0 without complaint.
std::uint8_t digit_value(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return std::uint8_t(c - '0');
    if (c >= 'a' && c <= 'f')
        return std::uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return std::uint8_t(c - 'A' + 10);
    return 0;
}

} // namespace

std::string parameter_key_text(id_t id)
{
    // Each key character holds five bits of b, high first: id 0x1234 gives b 0x1235, hence "04HL".
    const std::uint32_t b = (id >> 12) ^ (id & 0xFFFFFu);
    return {key_alphabet[b >> 15], key_alphabet[(b >> 10) & 31], key_alphabet[(b >> 5) & 31],
            key_alphabet[b & 31]};
}

std::uint32_t parameter_key(id_t id)
{
    const std::string text = parameter_key_text(id);
    // Packs the characters high byte first, so "04HL" becomes 0x3034484C.
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

std::uint32_t enumeration_code(std::int32_t index)
{
    // The 0 returned here has the wrong prefix, so enumeration_index rejects it.
    if (index < 0 || index >= max_enumerated_values)
        return 0;
    return enumeration_prefix | std::uint8_t(enumeration_digits[std::size_t(index)]);
}

std::optional<std::int32_t> enumeration_index(std::uint32_t code)
{
    if ((code & 0xFFFFFF00u) != enumeration_prefix)
        return std::nullopt;
    // Searches only the fifteen digits, so a low byte such as 'F' or 0 gives none.
    const std::size_t at = enumeration_digits.find(char(code & 0xFF));
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::int32_t(at);
}

std::string to_hex_text(const byte_vector& bytes)
{
    // Presized to two characters per byte; byte 0xA7 becomes "a7".
    std::string text(2 * bytes.size(), '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = hex_digits[bytes[i] >> 4];
        text[2 * i + 1] = hex_digits[bytes[i] & 15];
    }
    return text;
}

std::optional<byte_vector> from_hex_chars(std::string_view text)
{
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    byte_vector bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t((digit_value(text[2 * i]) << 4) | digit_value(text[2 * i + 1]));
    return bytes;
}

} // namespace vx1
