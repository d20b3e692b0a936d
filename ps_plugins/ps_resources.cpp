/*
 * Builds two resource blobs byte by byte: the PiPL property list that describes the filter to the
 * host, and the aete terminology that names its scripting event and its five double parameters.
 * resource_bytes appends little-endian integers, four-character codes, and C and Pascal strings.
 * put_property frames each value with a signature, its key, a zero word and its length, then pads
 * it to four bytes. The PiPL header carries ps_pipl_property_count, which has to agree with the
 * twelve properties written after it.
 */
#include "ps_plugins/ps_resources.h"

#include "framework/ids.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "theme/effect/huedial.h"

#include <string_view>

namespace vx1 {
namespace {

constexpr std::uint32_t filter_interface_version = 0x00040000;
constexpr std::uint32_t component_version = 0x00160002;
constexpr std::uint16_t rgb_mode_flag = 0x1000;
constexpr std::uint8_t fill_layers_flag = 0x80;
constexpr std::uint8_t handling_filter = 4;
constexpr std::uint8_t case_flags_without_selection = 0x07;
constexpr std::uint8_t case_flags_with_selection = 0x0F;
constexpr std::uint16_t direct_parameter_flags = 0xB000;

// Little-endian bytes as the Windows resources hold them.
struct resource_bytes {
    byte_vector out;

    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v)
    {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void code(std::string_view c)
    {
        // The first character becomes the most significant byte, and the word is then written
        // little-endian, so "8BIM" lands as the bytes M, I, B, 8. The view needs at least four
        // characters.
        u32((std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
            (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3])));
    }
    void text(std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
    void c_string(std::string_view s)
    {
        text(s);
        u8(0);
    }
    void pascal(std::string_view s)
    {
        // One length byte, then the characters, with no terminator.
        u8(std::uint8_t(s.size()));
        text(s);
    }
    // Terminology items start on an even byte.
    void align_word()
    {
        // At most one zero byte is added, only when the size so far is odd.
        if (out.size() % 2)
            u8(0);
    }
};

void put_property(resource_bytes& pipl, std::string_view key, const byte_vector& value)
{
    pipl.code("8BIM");
    pipl.code(key);
    pipl.u32(0);
    pipl.u32(std::uint32_t(value.size()));
    pipl.out.insert(pipl.out.end(), value.begin(), value.end());
    // Zero padding up to a multiple of four: a 5-byte value gets 3 bytes, a 4-byte value none.
    pipl.out.insert(pipl.out.end(), (value.size() + 3) / 4 * 4 - value.size(), 0);
}

// Runs the filler on a fresh writer and returns its bytes, so a property's length is known before
// put_property frames it.
template <typename fill_t>
byte_vector value_of(fill_t fill)
{
    resource_bytes v;
    fill(v);
    return v.out;
}

} // namespace

byte_vector make_ps_pipl()
{
    resource_bytes pipl;
    // The header is a 16-bit 1, a 32-bit 0, then the property count.
    pipl.u16(1);
    pipl.u32(0);
    pipl.u32(ps_pipl_property_count);
    put_property(pipl, "kind", value_of([](resource_bytes& v) { v.code("8BFM"); }));
    put_property(pipl, "name", value_of([](resource_bytes& v) { v.pascal("Huedial..."); }));
    put_property(pipl, "catg", value_of([](resource_bytes& v) { v.pascal("Vexmora"); }));
    put_property(pipl, "vers", value_of([](resource_bytes& v) { v.u32(filter_interface_version); }));
    put_property(pipl, "cmpt", value_of([](resource_bytes& v) {
                     v.u32(component_version);
                     v.c_string("Huedial");
                 }));
    put_property(pipl, "8664", value_of([](resource_bytes& v) { v.c_string("PluginMain"); }));
    put_property(pipl, "hstm", value_of([](resource_bytes& v) {
                     v.u32(0);
                     v.u32(ps_scripting_code);
                     v.u32(ps_scripting_code);
                     v.u16(ps_aete_resource_id);
                     v.c_string(ps_registry_key);
                 }));
    put_property(pipl, "mode", value_of([](resource_bytes& v) { v.u16(rgb_mode_flag); }));
    put_property(pipl, "enbl", value_of([](resource_bytes& v) { v.text(ps_enable_expression); }));
    put_property(pipl, "flly", value_of([](resource_bytes& v) {
                     v.u8(fill_layers_flag);
                     v.u8(0);
                     v.u8(0);
                     v.u8(0);
                 }));
    put_property(pipl, "wnsc", value_of([](resource_bytes& v) { v.u32(1); }));
    // Flat image, flat with selection, floating selection, editable
    // transparency without and with selection, protected transparency without
    // and with selection.
    put_property(pipl, "fici", value_of([](resource_bytes& v) {
                     // One four-byte entry for each of the seven cases listed above: two handling
                     // bytes, the selection-dependent flag byte, and a zero.
                     for (bool with_selection : {false, true, true, false, true, false, true}) {
                         v.u8(handling_filter);
                         v.u8(handling_filter);
                         v.u8(with_selection ? case_flags_with_selection : case_flags_without_selection);
                         v.u8(0);
                     }
                 }));
    return pipl.out;
}

byte_vector make_ps_aete()
{
    resource_bytes aete;
    aete.u8(1); // version 1.0
    aete.u8(0);
    aete.u16(0); // language
    aete.u16(0); // script
    aete.u16(1); // suites

    aete.pascal("Vexmora");
    aete.pascal("Vexmora plug-ins");
    aete.align_word();
    aete.u32(ps_scripting_code);
    aete.u16(1); // level
    aete.u16(1); // version
    aete.u16(1); // events

    aete.pascal("Huedial");
    aete.pascal("Huedial Plugin - Photoshop");
    aete.align_word();
    // The event's class and its id are both ps_scripting_code.
    aete.u32(ps_scripting_code);
    aete.u32(ps_scripting_code);
    aete.code("null");
    aete.pascal("");
    aete.align_word();
    aete.u16(0);
    aete.code("#ImR");
    aete.pascal("");
    aete.align_word();
    aete.u16(direct_parameter_flags);

    // Each key is computed from the parameter's name, so renaming a parameter changes its
    // scripting key.
    const char* parameters[] = {huedial::angle_name, huedial::strength_name, huedial::hue_name,
                                huedial::chroma_name, huedial::luminance_name};
    // The count precedes the list. Each entry is a word-aligned name, its key, type "doub", an
    // empty description and zero flags.
    aete.u16(std::uint16_t(std::size(parameters)));
    for (const char* name : parameters) {
        aete.pascal(name);
        aete.align_word();
        aete.u32(parameter_key(id_from_name(name)));
        aete.code("doub");
        aete.pascal("");
        aete.align_word();
        aete.u16(0);
    }
    // The zero counts close the single suite, which has no classes, comparison operators or
    // enumerations.
    aete.u16(0); // classes
    aete.u16(0); // comparison operators
    aete.u16(0); // enumerations
    return aete.out;
}

} // namespace vx1
