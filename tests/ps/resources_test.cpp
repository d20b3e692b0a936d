// The PiPL and the AETE the module carries, read back from the module file.
#include "framework/ids.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "ps_plugins/ps_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

using bytes = std::vector<std::uint8_t>;

// Reads four bytes little-endian, lowest first; `at()` throws `std::out_of_range` past the end, so
// a resource cut short fails the test instead of reading beyond the buffer.
std::uint32_t u32(const bytes& b, std::size_t at)
{
    return std::uint32_t(b.at(at)) | (std::uint32_t(b.at(at + 1)) << 8) | (std::uint32_t(b.at(at + 2)) << 16) |
           (std::uint32_t(b.at(at + 3)) << 24);
}

// The two-byte counterpart of `u32`, also little-endian and bounds-checked through `at()`.
std::uint16_t u16(const bytes& b, std::size_t at) { return std::uint16_t(b.at(at) | (b.at(at + 1) << 8)); }

// A four-character code stored little-endian reads back reversed.
std::string code(const bytes& b, std::size_t at)
{
    // For example, the stored bytes 'M','I','B','8' read back as "8BIM", and 'd','n','i','k' as
    // "kind".
    return {char(b.at(at + 3)), char(b.at(at + 2)), char(b.at(at + 1)), char(b.at(at))};
}

// If the module cannot be opened, the stream yields nothing and the result is empty; `from()` then
// returns empty too, which each test's `ASSERT_FALSE(b.empty())` reports.
bytes module_file()
{
    std::ifstream in(HUEDIAL_8BF_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The module's bytes from the first occurrence of opening on.
bytes from(const bytes& module, const bytes& opening)
{
    // `std::search` returns `module.end()` when the opening is absent, so the copy is empty rather
    // than an error.
    auto at = std::search(module.begin(), module.end(), opening.begin(), opening.end());
    return {at, module.end()};
}

// A cursor over the AETE bytes: each read returns the field at `at` and moves past it, so the test
// must read the fields in exactly their stored order. `b` is a reference, so the bytes must
// outlive the reader.
struct aete_reader {
    const bytes& b;
    std::size_t at = 0;
    std::string pascal()
    {
        // A Pascal string is a length byte followed by that many characters; for example, 7 then
        // "Vexmora" moves `at` on by 8.
        const std::size_t n = b.at(at);
        std::string s(b.begin() + std::ptrdiff_t(at + 1), b.begin() + std::ptrdiff_t(at + 1 + n));
        at += 1 + n;
        return s;
    }
    // Pads to an even offset: an `at` of 9 becomes 10, while 10 stays 10.
    void align() { at += at % 2; }
    std::uint16_t word()
    {
        at += 2;
        return u16(b, at - 2);
    }
    std::string four()
    {
        at += 4;
        return code(b, at - 4);
    }
    std::uint32_t value()
    {
        at += 4;
        return u32(b, at - 4);
    }
};

} // namespace

TEST(Resources, ThePiplCarriesItsTwelvePropertiesInOrder)
{
    // The opening ends with the first property's vendor and key codes, which sit at offset 10;
    // that is where the walk below starts.
    const bytes b = from(module_file(), {1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 'M', 'I', 'B', '8', 'd', 'n', 'i', 'k'});
    ASSERT_FALSE(b.empty()) << "the module carries no PiPL";
    std::vector<std::string> keys;
    std::map<std::string, bytes> values;
    // Each property is laid out as: vendor code, key code, a zero word, a byte length, then the
    // data padded to a multiple of four.
    std::size_t at = 10;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(code(b, at), "8BIM");
        const std::string key = code(b, at + 4);
        EXPECT_EQ(u32(b, at + 8), 0u);
        const std::uint32_t length = u32(b, at + 12);
        values[key].assign(b.begin() + std::ptrdiff_t(at + 16), b.begin() + std::ptrdiff_t(at + 16 + length));
        keys.push_back(key);
        // Padding example: a length of 11 rounds up to 12, so `at` advances by 16 + 12 = 28.
        at += 16 + (length + 3) / 4 * 4;
    }
    // The walked bytes must equal `make_ps_pipl()` exactly, so the generated resource holds these
    // twelve properties and nothing more.
    EXPECT_EQ(bytes(b.begin(), b.begin() + std::ptrdiff_t(at)), vx1::make_ps_pipl());
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "name", "catg", "vers", "cmpt", "8664", "hstm", "mode", "enbl",
                                              "flly", "wnsc", "fici"}));
    auto pascal = [](const bytes& v) { return std::string(v.begin() + 1, v.begin() + 1 + v.at(0)); };
    EXPECT_EQ(code(values["kind"], 0), "8BFM");
    EXPECT_EQ(pascal(values["name"]), "Huedial...");
    EXPECT_EQ(pascal(values["catg"]), "Vexmora");
    EXPECT_EQ(u32(values["vers"], 0), 0x00040000u);
    EXPECT_EQ(u32(values["cmpt"], 0), 0x00160002u);
    // The length-8 constructor keeps the terminating NUL, so the check also requires the zero byte
    // stored after the name.
    EXPECT_EQ(std::string(values["cmpt"].begin() + 4, values["cmpt"].end()), std::string("Huedial", 8));
    EXPECT_EQ(std::string(values["8664"].begin(), values["8664"].end()), std::string("PluginMain", 11));
    const bytes& hstm = values["hstm"];
    EXPECT_EQ(u32(hstm, 0), 0u);
    EXPECT_EQ(code(hstm, 4), "vxps");
    EXPECT_EQ(code(hstm, 8), "vxps");
    EXPECT_EQ(u16(hstm, 12), 16000);
    // The property ends in a number, then two codes, then the registry key with its NUL.
    EXPECT_EQ(std::string(hstm.begin() + 14, hstm.end()), std::string(vx1::ps_registry_key) + '\0');
    EXPECT_EQ(values["mode"], (bytes{0x00, 0x10}));
    EXPECT_EQ(std::string(values["enbl"].begin(), values["enbl"].end()),
              "in (PSHOP_ImageMode, RGBMode, RGB48Mode) ||PSHOP_ImageDepth == 16");
    EXPECT_EQ(values["flly"], (bytes{0x80, 0, 0, 0}));
    EXPECT_EQ(u32(values["wnsc"], 0), 1u);
    EXPECT_EQ(values["fici"], (bytes{4, 4, 7, 0, 4, 4, 15, 0, 4, 4, 15, 0, 4, 4, 7, 0, 4, 4, 15, 0, 4, 4, 7, 0, 4, 4, 15, 0}));
}

TEST(Resources, TheAeteNamesTheFiveParametersUnderTheirScriptingKeys)
{
    const bytes module = module_file();
    // The opening runs through the first Pascal string, which starts at offset 8; that is why the
    // reader starts there.
    const bytes b = from(module, {1, 0, 0, 0, 0, 0, 1, 0, 7, 'V', 'e', 'x', 'm', 'o', 'r', 'a'});
    ASSERT_FALSE(b.empty()) << "the module carries no AETE";
    aete_reader r{b, 8};
    EXPECT_EQ(r.pascal(), "Vexmora");
    EXPECT_EQ(r.pascal(), "Vexmora plug-ins");
    r.align();
    EXPECT_EQ(r.four(), "vxps");
    EXPECT_EQ(r.word(), 1);
    EXPECT_EQ(r.word(), 1);
    EXPECT_EQ(r.word(), 1);
    EXPECT_EQ(r.pascal(), "Huedial");
    EXPECT_EQ(r.pascal(), "Huedial Plugin - Photoshop");
    r.align();
    EXPECT_EQ(r.four(), "vxps");
    EXPECT_EQ(r.four(), "vxps");
    EXPECT_EQ(r.four(), "null");
    EXPECT_EQ(r.pascal(), "");
    r.align();
    EXPECT_EQ(r.word(), 0);
    EXPECT_EQ(r.four(), "#ImR");
    EXPECT_EQ(r.pascal(), "");
    r.align();
    EXPECT_EQ(r.word(), 0xB000);
    // An ASSERT here, so a wrong count stops the test before the loop reads fields that are not
    // there.
    ASSERT_EQ(r.word(), 5);
    for (const char* name : {"Angle", "Strength", "Hue", "Chroma", "Luminance"}) {
        EXPECT_EQ(r.pascal(), name);
        r.align();
        // Each parameter must carry the key that `parameter_key` gives the name's id, the same key
        // the descriptor tests look up with `key_of`.
        EXPECT_EQ(r.value(), vx1::parameter_key(vx1::id_from_name(name))) << name;
        EXPECT_EQ(r.four(), "doub");
        EXPECT_EQ(r.pascal(), "");
        r.align();
        EXPECT_EQ(r.word(), 0);
    }
    EXPECT_EQ(r.word(), 0);
    EXPECT_EQ(r.word(), 0);
    EXPECT_EQ(r.word(), 0);
    // After the last field, `r.at` spans the whole resource, and those bytes must equal the
    // generated AETE exactly.
    EXPECT_EQ(bytes(b.begin(), b.begin() + std::ptrdiff_t(r.at)), vx1::make_ps_aete());
}
