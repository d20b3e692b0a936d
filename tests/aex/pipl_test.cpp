// The PiPL resource the module carries, read back property by property.
#include "aex_plugins/pipl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// Assembles a little-endian 32-bit value from four bytes, so {12, 0, 0, 0} gives 12; b.at throws
// std::out_of_range past the end, so a truncated PiPL fails the test instead of reading stray
// memory.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b.at(at)) | (std::uint32_t(b.at(at + 1)) << 8) | (std::uint32_t(b.at(at + 2)) << 16) |
           (std::uint32_t(b.at(at + 3)) << 24);
}

// Two little-endian bytes, so {1, 0} gives 1; like u32 it throws when the offset runs past the
// end.
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint16_t(b.at(at) | (b.at(at + 1) << 8));
}

// A four-character code stored little-endian reads back reversed.
std::string code(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return {char(b.at(at + 3)), char(b.at(at + 2)), char(b.at(at + 1)), char(b.at(at))};
}

// The module file from the PiPL's first bytes on: the version, the reserved
// word, the property count 12 and the first property's vendor and key.
std::vector<std::uint8_t> pipl_in_module()
{
    // A file that cannot be opened yields an empty module, the search below finds nothing, and the
    // empty result trips the check in the test.
    std::ifstream in(HUEDIAL_AEX_PATH, std::ios::binary);
    std::vector<std::uint8_t> module{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::uint8_t opening[] = {1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 'M', 'I', 'B', '8', 'd', 'n', 'i', 'k'};
    // std::search returns module.end() when the opening is absent, which makes the returned range
    // empty.
    auto at = std::search(module.begin(), module.end(), std::begin(opening), std::end(opening));
    return {at, module.end()};
}

} // namespace

TEST(Pipl, TheModuleCarriesEveryPropertyInOrder)
{
    std::vector<std::uint8_t> b = pipl_in_module();
    ASSERT_FALSE(b.empty()) << "the module carries no PiPL";
    // The header is a 16-bit version at 0, a 32-bit reserved word at 2 and a 32-bit property count
    // at 6, so the properties start at offset 10.
    EXPECT_EQ(u16(b, 0), 1);
    EXPECT_EQ(u32(b, 2), 0u);
    ASSERT_EQ(u32(b, 6), 12u);

    std::vector<std::string> keys;
    std::map<std::string, std::vector<std::uint8_t>> values;
    std::size_t at = 10;
    // Each property is vendor, key, a zero word and a length (16 bytes), then the value padded
    // with zeros to a multiple of 4: length 9 gives padded 12 and three pad bytes to check.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(code(b, at), "8BIM");
        std::string key = code(b, at + 4);
        EXPECT_EQ(u32(b, at + 8), 0u);
        std::uint32_t length = u32(b, at + 12);
        std::size_t padded = (length + 3) / 4 * 4;
        // The bound is checked before assign, because the iterator arithmetic there does not go
        // through at().
        ASSERT_LE(at + 16 + padded, b.size());
        // Only length bytes are kept, without padding; a repeated key overwrites its map entry but
        // appears twice in keys, so the order check below still catches it.
        values[key].assign(b.begin() + std::ptrdiff_t(at + 16), b.begin() + std::ptrdiff_t(at + 16 + length));
        for (std::size_t p = length; p < padded; ++p)
            EXPECT_EQ(b[at + 16 + p], 0) << key;
        keys.push_back(key);
        at += 16 + padded;
    }
    // Cuts off the rest of the file so the comparison covers exactly the twelve properties.
    b.resize(at);
    EXPECT_EQ(b, vx1::make_pipl());
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "name", "catg", "8664", "ePVR", "eSVR", "eVER", "eINF", "eGLO",
                                              "eGL2", "eMNA", "aeFL"}));
    auto pascal = [](const std::vector<std::uint8_t>& v) {
        // The first byte must equal the count of bytes after it: a 7 followed by seven letters
        // gives those letters, and anything else gives "?".
        return v.empty() || v[0] + 1u != v.size() ? std::string("?") : std::string(v.begin() + 1, v.end());
    };
    EXPECT_EQ(code(values["kind"], 0), "eFKT");
    EXPECT_EQ(pascal(values["name"]), "Huedial");
    EXPECT_EQ(pascal(values["catg"]), "Vexmora");
    EXPECT_EQ(pascal(values["eMNA"]), "Huedial");
    // The name's 14 characters are followed by two zero bytes, filling the 16-byte value.
    std::vector<std::uint8_t> entry(16, 0);
    std::string entry_name = "EntryPointFunc";
    std::copy(entry_name.begin(), entry_name.end(), entry.begin());
    EXPECT_EQ(values["8664"], entry);
    EXPECT_EQ(values["ePVR"], (std::vector<std::uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(values["eSVR"], (std::vector<std::uint8_t>{13, 0, 25, 0}));
    EXPECT_EQ(u32(values["eVER"], 0), 0x00098000u);
    EXPECT_EQ(values["eINF"], (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(u32(values["eGLO"], 0), 0x06008430u);
    EXPECT_EQ(u32(values["eGL2"], 0), 0x18008041u);
    EXPECT_EQ(u32(values["aeFL"], 0), 0u);
}
