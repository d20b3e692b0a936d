// Keys under which parameters are scripted, the enumeration codes of small
// integral parameters and the state's hexadecimal text.
#include "framework/ids.h"
#include "ps_plugins/ps_descriptor_keys.h"

#include <gtest/gtest.h>

using namespace vx1;

namespace {

// One parameter: its name, the id derived from that name and its four-character scripting key.
struct key_case {
    const char* name;
    std::uint32_t id;
    const char* key;
};

class parameter_keys : public ::testing::TestWithParam<key_case> {};

} // namespace

TEST_P(parameter_keys, FollowTheParameterId)
{
    const key_case& c = GetParam();
    EXPECT_EQ(id_from_name(c.name), c.id);
    EXPECT_EQ(parameter_key_text(c.id), c.key);
    // Packs the key's four characters big-endian, with the first character in the top byte, to
    // match the numeric key.
    const std::uint32_t packed = (std::uint32_t(std::uint8_t(c.key[0])) << 24) |
                                 (std::uint32_t(std::uint8_t(c.key[1])) << 16) |
                                 (std::uint32_t(std::uint8_t(c.key[2])) << 8) | std::uint8_t(c.key[3]);
    EXPECT_EQ(parameter_key(c.id), packed);
}

// Ids and keys here are fixed expected values; the test only checks that name, id and key agree
// with each other.
INSTANTIATE_TEST_SUITE_P(EffectParameters, parameter_keys,
                         ::testing::Values(key_case{"Angle", 0x39c493b8, "E3VH"},
                                           key_case{"Strength", 0xda4d03d0, "19O0"},
                                           key_case{"Hue", 0x4617faf9, "76S6"},
                                           key_case{"Chroma", 0x40df899f, "N137"},
                                           key_case{"Luminance", 0xde89a541, "8JER"},
                                           key_case{"Global Bypass", 0xd5c61b76, "MHON"}),
                         [](const auto& info) {
                             // Spaces are removed because gtest allows only letters, digits and
                             // underscores in parameter names; "Global Bypass" becomes
                             // "GlobalBypass".
                             std::string n = info.param.name;
                             n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
                             return n;
                         });

TEST(EnumerationCodes, RunPrv0ToPrveBothWays)
{
    const char digits[] = "0123456789ABCDE";
    for (std::int32_t i = 0; i < 15; ++i) {
        // The character is placed in the low byte: for i = 3 the digit '3' is 0x33, giving
        // 0x50525633.
        const std::uint32_t code = 0x50525600u | std::uint8_t(digits[i]);
        EXPECT_EQ(enumeration_code(i), code) << i;
        EXPECT_EQ(enumeration_index(code), i);
    }
    // A parameter of ten values at min + 3 is recorded as 'PRV3'.
    EXPECT_EQ(enumeration_code(3), 0x50525633u);
    // One past 'E', a value off the 0x505256 prefix, zero and a lower-case letter must all be
    // rejected.
    for (std::uint32_t other : {0x50525646u /* PRVF */, 0x50525630u + 0x100u, 0u, 0x50525661u /* PRVa */})
        EXPECT_FALSE(enumeration_index(other).has_value()) << std::hex << other;
    // Indices outside 0 to 14 give the code 0.
    EXPECT_EQ(enumeration_code(15), 0u);
    EXPECT_EQ(enumeration_code(-1), 0u);
}

TEST(StateText, WritesTwoLowerCaseDigitsPerByteAndReadsEitherCase)
{
    EXPECT_EQ(to_hex_text({0x00, 0xAB, 0x10}), "00ab10");
    EXPECT_EQ(from_hex_chars("00AB10"), (byte_vector{0x00, 0xAB, 0x10}));
    EXPECT_EQ(from_hex_chars("00ab10"), (byte_vector{0x00, 0xAB, 0x10}));
    byte_vector all(256);
    for (int i = 0; i < 256; ++i)
        all[std::size_t(i)] = std::uint8_t(i);
    // Every byte value written as text and read back must come out unchanged.
    EXPECT_EQ(from_hex_chars(to_hex_text(all)), all);
}

TEST(StateText, OddOrEmptyTextIsRefusedAndOtherCharactersCountAsZero)
{
    EXPECT_FALSE(from_hex_chars("00ab1").has_value());
    EXPECT_FALSE(from_hex_chars("").has_value());
    // The literal is split so that \xff does not absorb the following f; non-hex characters count
    // as 0, so "zz", "1g" and "\xff" "f" give 0x00, 0x10 and 0x0F.
    EXPECT_EQ(from_hex_chars("zz1g\xff" "f"), (byte_vector{0x00, 0x10, 0x0F}));
}
