// Writes the seed corpora under fuzz/corpus/<target>/ with our own writers:
// theme containers and state patches, LUT files, theme folders, sequence
// data and projects saved through the real module, PNG files. Run by hand
// after a format changes (build-asan/fuzz/fuzz_seed_writer fuzz/corpus); the
// seeds are kept in the repository, beside hand-written edge cases of the tests.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "editor/preset_manager.h"
#include "framework/host.h"
#include "framework/ids.h"
#include "fuzz/aex_module.h"
#include "hosts/aehost/project_file.h"
#include "hosts/pshost/ps_host.h"
#include "hosts/render/png_file.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "store/lut_files.h"
#include "tests/framework/test_support.h"
#include "tests/support/png_malformed.h"
#include "tests/support/wheel_png.h"
#include "theme/effect/create_component.h"
#include "theme/effect/huedial.h"
#include "theme/tintset_file_serializer.h"
#include "theme/tintset_state_serializer.h"

namespace fs = std::filesystem;
using namespace vx1;

namespace {

// Set once by main from its argument before any seed is written; every seed file lands beneath it.
fs::path corpus_root;

// Creates corpus_root/target and any missing parents, then writes the bytes in binary mode so that
// newlines and zero bytes pass through unchanged. The truncating open means a rerun replaces a
// seed of the same name instead of appending to it. An empty string gives an empty file.
void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = corpus_root / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies the bytes one for one into a string, so zero bytes stay inside it and do not end it.
std::string from_bytes(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Reads the whole file in binary through stream-buffer iterators. A file that cannot be opened
// yields an empty string.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Four bytes, lowest first. For example, 0x0001e240 gives 40 e2 01 00, and 0x80000000 | 200 gives
// c8 00 00 80.
std::string u32_le(std::uint32_t v)
{
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Each anchor i gets a fresh default table with its red channel reshaped and a rotation of 120 *
// i, so anchors differ from one another. Anchor 1's red becomes r * 0.5 + 0.25.
tintset_v1 small_theme(std::size_t anchors)
{
    tintset_v1 theme("Seed", 2, 0x0001e240);
    for (std::size_t i = 0; i < anchors; ++i) {
        auto table = std::make_shared<tintset_v1::lut_type>();
        for (auto& c : table->cells)
            c.r = c.r * 0.5f + 0.25f * static_cast<float>(i);
        theme.add_anchor_lut(table, 120.0f * static_cast<float>(i));
    }
    // Only four bytes, so the container carries background data that is not a whole image.
    theme.set_background_data(std::vector<char>{'\x89', 'P', 'N', 'G'});
    return theme;
}

void theme_seeds()
{
    // Format 3 always carries the post-processing record, so even a theme
    // without anchors is one 393,224-byte record long.
    for (std::size_t anchors : {0}) {
        std::ostringstream out;
        // The seed is named after the anchor count, for example written-0-anchors.hdx.
        tintset_file_serializer_v1::write_theme_to_stream(small_theme(anchors), out);
        seed("theme_container_fuzz", "written-" + std::to_string(anchors) + "-anchors.hdx", out.str());
    }
    // Older formats and declared lengths beyond the data, as the reader's tests build them.
    const auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Hand-built containers: the magic, the format number, the remaining fields as the writer lays
    // them out, and a name stored as a 16-bit length of 3 followed by its three characters.
    seed("theme_container_fuzz", "format-1-no-records", "1vkq" + u32_le(1) + u32_le(77) + u32_le(0) + u16(3) + "Old" + u16(0));
    seed("theme_container_fuzz", "format-2-background",
         "1vkq" + u32_le(2) + u32_le(8) + u32_le(77) + u32_le(4) + "\x89PNG" + u16(3) + "Old" + u16(0));
    // The 32-bit length 0xfffffff0 is far beyond the 64 bytes that actually follow.
    seed("theme_container_fuzz", "huge-background", "1vkq" + u32_le(3) + u32_le(1) + u32_le(2) + u32_le(0xfffffff0u) +
                                                       std::string(64, 'x'));
    // A count of 0xffff with only 100 zero bytes behind it.
    seed("theme_container_fuzz", "huge-record-count",
         "1vkq" + u32_le(3) + u32_le(1) + u32_le(2) + u32_le(0) + u16(0) + u16(0xffff) + std::string(100, '\0'));
    // State patches: offset, then bytes (see theme_state_fuzz.cpp).
    seed("theme_state_fuzz", "magic", u32_le(0) + "1vkz");
    seed("theme_state_fuzz", "format-2", u32_le(4) + u32_le(2));
    seed("theme_state_fuzz", "name-unterminated", u32_le(12) + std::string(102, 'n'));
    seed("theme_state_fuzz", "eleven-anchors", u32_le(114) + u32_le(11));
    seed("theme_state_fuzz", "anchor-angle", u32_le(116) + u32_le(0x7fc00000));
    // The offset word has its top bit set.
    seed("theme_state_fuzz", "cut-short", u32_le(0x80000000u | 200) + "x");
}

// Runs the real LUT writers into a temporary folder, copies their output into the corpus, then
// removes the folder. module_seeds and png_seeds use the same folder, so these calls must not
// overlap; main runs them one after another.
void lut_seeds()
{
    const fs::path folder = fs::temp_directory_path() / "huedial-seeds";
    fs::create_directories(folder);
    lut_data table(2);
    table.set_identity();
    // 1.5 lies above the 0 to 1 range of an identity table, so the written file carries an
    // out-of-range value.
    table.points[3].r = 1.5f;
    write_cube_lut(table, (folder / "written.cube").string(), 17, "Huedial", "Seeds");
    write_3dl_lut(table, (folder / "written.3dl").string(), "Huedial", "Seeds");
    seed("lut_cube_fuzz", "written-17.cube", read_text(folder / "written.cube"));
    seed("lut_3dl_fuzz", "written-17.3dl", read_text(folder / "written.3dl"));
    fs::remove_all(folder);

    // An edge of 2 needs 2 * 2 * 2 = 8 rows, and exactly eight follow.
    seed("lut_cube_fuzz", "edge-2.cube",
         "TITLE \"two\"\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    seed("lut_cube_fuzz", "domain-and-comments.cube",
         "# comment\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n0  0\t0\n1 0 0\n0 1 0\n1 1 0\n"
         "0 0 1\n1 0 1\n0 1 1\n1 1 1\r\n");
    // An edge of 3 needs 27 rows, but only one follows.
    seed("lut_cube_fuzz", "too-few.cube", "LUT_3D_SIZE 3\n0 0 0\n");
    // An edge of 100000 would need 10^15 rows.
    seed("lut_cube_fuzz", "huge-edge.cube", "LUT_3D_SIZE 100000\n0 0 0\n");
    seed("lut_3dl_fuzz", "edge-2.3dl", "0 1023\n0 0 0\n0 0 1023\n0 1023 0\n0 1023 1023\n1023 0 0\n1023 0 1023\n"
                                       "1023 1023 0\n1023 1023 1023\n");
    seed("lut_3dl_fuzz", "mesh-header.3dl", "3DMESH\nMesh 4 12\n0 4095\n0 0 0\n0 0 4095\n0 4095 0\n0 4095 4095\n"
                                            "4095 0 0\n4095 0 4095\n4095 4095 0\n4095 4095 4095\n");
    // The header lists three levels, so 27 rows are due, but one follows.
    seed("lut_3dl_fuzz", "too-few.3dl", "0 512 1023\n0 0 0\n");
}

// Builds inputs in the form theme_folder_fuzz splits: the theme.json text first, then each further
// file after a "\n--- name" line.
void folder_seeds()
{
    // The text ends with a newline, so the "--- " that follows it still forms the "\n--- " marker
    // the splitter looks for.
    const std::string cube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    const std::string threedl = "0 1023\n0 0 0\n0 0 1023\n0 1023 0\n0 1023 1023\n1023 0 0\n1023 0 1023\n"
                                "1023 1023 0\n1023 1023 1023\n";
    // The leading "\n" ends the JSON text before the first marker, and the "\n" after the image
    // does the same for it. Every seed below appends the same set of files.
    const std::string files = "\n--- wheel.png\n" + huedial_test::wheel_png + "\n--- a.cube\n" + cube + "--- b.3dl\n" + threedl +
                              "--- post.cube\n" + cube;
    seed("theme_folder_fuzz", "two-anchors",
         R"({"name": "Dusk", "version": 1, "uid": "0001e240", "wheel": {"background": "wheel.png"},
  "luts": [{"name": "a.cube", "rotation": 0}, {"name": "b.3dl", "rotation": 180.5}],
  "post_processing": {"enabled": true, "lut": "post.cube"}})" + files);
    // The parent of the theme folder holds an outside.cube. An import that followed this name
    // would load that table, which theme_folder_fuzz checks for.
    seed("theme_folder_fuzz", "climbing-name",
         R"({"name": "Out", "version": 1, "wheel": {"background": "wheel.png"},
  "luts": [{"name": "../outside.cube", "rotation": 0}, {"name": "a.cube", "rotation": 90}]})" + files);
    // A UTF-8 byte order mark and a block comment ahead of the first key.
    seed("theme_folder_fuzz", "bom-and-comment", "\xef\xbb\xbf{/* c */ \"name\": \"B\", \"version\": 2, \"wheel\": "
                                                 "{\"background\": \"wheel.png\"}, \"luts\": []}" + files);
    // 600 nested arrays. Because the files still follow, the splitter writes them as usual.
    seed("theme_folder_fuzz", "deep", std::string(600, '[') + files);
}

void text_seeds()
{
    // Keys that differ only in case or by a hex prefix, a repeat, a fraction, a top-level array
    // and 1000 unclosed objects.
    seed("manifest_fuzz", "two", R"({"0001e240": 3, "00000001": 2})");
    seed("manifest_fuzz", "repeated", R"({"a": 1, "A": 2, "0xa": -4})");
    seed("manifest_fuzz", "not-int", R"({"00000001": 1.5})");
    seed("manifest_fuzz", "array", "[1, 2]");
    seed("manifest_fuzz", "deep", std::string(1000, '{'));

    seed("localized_text_fuzz", "both", std::string(1, '\0') + "{en:Hello}{de:Hallo} world");
    // The "" splits the literal so that the escape \x9f does not absorb the following 'e' as
    // another hex digit.
    seed("localized_text_fuzz", "german", "\x01pre {de:Gr\xc3\xbc\xc3\x9f""e {x}}{en:Hi}");
    seed("localized_text_fuzz", "malformed", "\x05{e:x}{en:unclosed {");
    // 4294967296 is one more than the largest 32-bit unsigned value.
    seed("localized_text_fuzz", "utf8", "\x02 \t\xf0\x9f\x8e\xa8;\xed\xa0\x80;\xc0\xaf; 4294967296 ");
    // The largest 32-bit value with a sign and leading zeros, and a nine-digit hex number that
    // overflows 32 bits.
    seed("localized_text_fuzz", "numbers", "\x03 +0004294967295;0xFFFFFFFF1");

    // Parameter index, flags, then the text (see value_from_string_fuzz.cpp).
    seed("value_from_string_fuzz", "angle", std::string("\x00\x00", 2) + "123.5");
    seed("value_from_string_fuzz", "steps", std::string("\x01\x00", 2) + "-7");
    seed("value_from_string_fuzz", "enabled", std::string("\x02\x00", 2) + "false");
    seed("value_from_string_fuzz", "tint", std::string("\x03\x00", 2) + "#ff8000ff");
    // "1e40" lies above the largest finite float.
    seed("value_from_string_fuzz", "nan-record", std::string("\x00\x01", 2) + u32_le(0x7fc00000) +
                                                     std::string(12, '\0') + "1e40");
}

// A component attached to a real host reports its state size. The theme part sits at the end of
// that state, so its offset is the size minus huedial::theme_part_size. The host is detached again
// once the size is known.
void effect_seeds()
{
    std::shared_ptr<icomponent_v1> component(create_ccomponent());
    auto host = std::make_shared<chost_v1>(component);
    component->attach_host(host);
    const std::uint32_t theme_at = static_cast<std::uint32_t>(component->get_state_size() - huedial::theme_part_size);
    component->detach_host();
    // Flags, offset, then bytes (see effect_state_fuzz.cpp).
    seed("effect_state_fuzz", "magic", std::string(1, '\2') + u32_le(0) + "s1vc");
    seed("effect_state_fuzz", "count", std::string(1, '\2') + u32_le(4) + u32_le(0x7fffffff));
    // Offset 8 + 48 + 4 = 60.
    seed("effect_state_fuzz", "angle-nan", std::string(1, '\2') + u32_le(8 + 48 + 4) + u32_le(0x7fc00000));
    seed("effect_state_fuzz", "no-theme", std::string(1, '\3') + u32_le(theme_at) + std::string(1, '\0'));
    seed("effect_state_fuzz", "theme-magic", std::string(1, '\3') + u32_le(theme_at + 1) + "1vkq");
    seed("effect_state_fuzz", "theme-name", std::string(1, '\1') + u32_le(theme_at + 13) + "Renamed");
    seed("effect_state_fuzz", "cut", std::string(1, '\6') + u32_le(theme_at + 5) + "x");
}

void module_seeds()
{
    huedial_fuzz::aex_module m;
    auto inst = m.host->new_instance();
    m.host->sequence_setup(*inst);
    // Captured right after setup, before any parameter changes.
    const std::vector<std::uint8_t> header_only = aehost::handle_bytes(inst->sequence_data);
    std::string error;
    const fs::path folder = fs::temp_directory_path() / "huedial-seeds";
    fs::create_directories(folder);
    const std::string project = (folder / "seed.hdap").string();

    // Parameter 2 is set to 200 and the change is reported, so the flattened data differs from a
    // fresh setup.
    aehost::ae_host::set_value(*inst, 2, 200.0);
    m.host->user_changed_param(*inst, 2);
    m.host->sequence_flatten(*inst);
    std::vector<std::uint8_t> flat = aehost::handle_bytes(inst->sequence_data);
    // flat was copied before set_down, so it outlives the instance's own data.
    m.set_down(*inst);

    // Only the parameter block, as a version without themes stored it.
    const std::size_t params_only = 8 + 6 * 48;
    std::vector<std::uint8_t> older(flat.begin(), flat.begin() + 16 + params_only);
    // Rewrites bytes 4 to 7 as 296, lowest byte first: 0x28, 0x01, 0, 0.
    older[4] = std::uint8_t(params_only), older[5] = std::uint8_t(params_only >> 8), older[6] = older[7] = 0;
    // The header that setup writes, without the (all zero) state it announces.
    seed("aex_sequence_fuzz", "raw-header-only",
         "\x01" + from_bytes(std::vector<std::uint8_t>(header_only.begin(), header_only.begin() + 16)));
    seed("aex_sequence_fuzz", "raw-parameters-only", "\x01" + from_bytes(older));
    seed("aex_sequence_fuzz", "size-overlong", std::string(1, '\0') + u32_le(4) + u32_le(0x0fffffff));
    seed("aex_sequence_fuzz", "state-magic", std::string(1, '\0') + u32_le(16) + "s1vc");
    seed("aex_sequence_fuzz", "cut", std::string(1, '\2') + u32_le(40) + "x");

    // A second instance carries the shortened block, so the saved project holds parameters only.
    // Its handle is disposed by hand after the save.
    auto old = m.host->new_instance();
    old->sequence_data = aehost::handle_from_bytes(older);
    aehost::save_project(project, *m.host, *old, error);
    seed("project_file_fuzz", "parameters-only.hdap", read_text(project));
    aehost::dispose_handle(old->sequence_data);
    fs::remove_all(folder);
}

// 3 by 2 pixels with four samples each gives 24 samples. The 8-bit values reach 23 * 10 = 230, and
// the 16-bit values reach 23 * 2700 = 62100, both within range.
void png_seeds()
{
    const fs::path folder = fs::temp_directory_path() / "huedial-seeds";
    fs::create_directories(folder);
    std::string error;
    aehost::rgba_image image;
    image.width = 3, image.height = 2, image.depth = 8;
    for (std::uint8_t i = 0; i < 24; ++i)
        image.rgba8.push_back(std::uint8_t(i * 10));
    aehost::write_png((folder / "a.png").string(), image, error);
    seed("png_reader_fuzz", "rgba8-3x2.png", read_text(folder / "a.png"));
    image.depth = 16;
    image.rgba8.clear();
    for (std::uint16_t i = 0; i < 24; ++i)
        image.rgba16.push_back(std::uint16_t(i * 2700));
    aehost::write_png((folder / "b.png").string(), image, error);
    seed("png_reader_fuzz", "rgba16-3x2.png", read_text(folder / "b.png"));
    // RGB with colour tags, as a photograph from a camera comes.
    image.depth = 8;
    image.rgba16.clear();
    // Alpha is off, but the buffer keeps four samples per pixel, with every fourth one set to 255.
    image.alpha = false;
    for (std::uint8_t i = 0; i < 24; ++i)
        image.rgba8.push_back(i % 4 == 3 ? 255 : std::uint8_t(i * 10));
    // Extra chunks with these names and raw payloads, written alongside the image.
    image.chunks = {{"sRGB", {0}}, {"gAMA", {0, 0, 0xb1, 0x8f}}, {"pHYs", {0, 0, 0x2e, 0x23, 0, 0, 0x2e, 0x23, 1}}};
    aehost::write_png((folder / "c.png").string(), image, error);
    seed("png_reader_fuzz", "rgb8-tagged-3x2.png", read_text(folder / "c.png"));
    fs::remove_all(folder);
    // The malformed images shared with the tests, each given a .png suffix.
    for (const auto& file : huedial_test::malformed_pngs())
        seed("png_reader_fuzz", file.name + ".png", std::string(file.bytes.begin(), file.bytes.end()));
}

void filter_seeds()
{
    // A run of the real filter: what it records, without the state text (some
    // eight million digits), and its parameters under wrong kinds.
    pshost::descriptor recorded;
    {
        // The document is destroyed before the host, so the host is detached from it first. The
        // recorded descriptor is copied out before either goes away. If nothing is recorded,
        // recorded stays empty and the seeds are still written.
        pshost::ps_host host(HUEDIAL_8BF_PATH);
        pshost::ps_document document(2, 2, 8);
        host.set_document(&document);
        pshost::action step;
        step.values.push_back(pshost::float_item(parameter_key(id_from_name("Angle")), 75.5));
        host.play(step);
        host.set_document(nullptr);
        if (host.recorded())
            recorded = *host.recorded();
    }
    // Every state text item is dropped.
    std::erase_if(recorded, [](const pshost::descriptor_item& item) { return item.key == state_text_key; });
    // Each descriptor seed starts with a zero byte ahead of the serialized descriptor.
    const auto descriptor_seed = [](const std::string& name, const pshost::descriptor& d) {
        seed("ps_descriptor_fuzz", name, std::string(1, '\0') + from_bytes(pshost::descriptor_to_bytes(d)));
    };
    descriptor_seed("recorded-values", recorded);
    const std::uint32_t angle = parameter_key(id_from_name("Angle"));
    pshost::descriptor with_text = recorded;
    // Eight digits, which ps_state_text_fuzz reads as four bytes.
    with_text.push_back(pshost::text_item(state_text_key, "73317663"));
    descriptor_seed("short-state-text", with_text);
    // Five digits: an odd length, which from_hex_text refuses.
    with_text.back().text = "00ab1";
    descriptor_seed("odd-state-text", with_text);
    descriptor_seed("angle-as-integer", {pshost::integer_item(angle, 90)});
    descriptor_seed("angle-as-enumeration", {pshost::enumerated_item(angle, angle, enumeration_code(3))});
    descriptor_seed("angle-nan", {pshost::float_item(angle, std::nan(""))});
    descriptor_seed("bypass-on", {pshost::boolean_item(parameter_key(id_from_name("Global Bypass")), true)});
    pshost::descriptor_item colour;
    colour.key = angle;
    colour.type = typeObject;
    colour.object_class = colour_object_class;
    // Values 300 and -1, with no green key at all.
    colour.object = {pshost::integer_item(colour_red_key, 300), pshost::integer_item(colour_blue_key, -1)};
    descriptor_seed("angle-as-colour", {colour});
    descriptor_seed("unknown-keys", {pshost::float_item(0x58585858, 1.0), pshost::text_item(0x59595959, "x")});
    // Flags, offset, then bytes over the registry's state (see ps_descriptor_fuzz.cpp).
    seed("ps_descriptor_fuzz", "registry-magic", std::string(1, '\1') + u32_le(0) + "s1vx");
    seed("ps_descriptor_fuzz", "registry-count", std::string(1, '\1') + u32_le(4) + u32_le(0x7fffffff));
    // Offset 8 + 4 = 12.
    seed("ps_descriptor_fuzz", "registry-bypass", std::string(1, '\1') + u32_le(8 + 4) + "\1");
    // Offset 8 + 48 * 2 = 104.
    seed("ps_descriptor_fuzz", "registry-cut", std::string(1, '\3') + u32_le(8 + 48 * 2) + "x");

    // Seven bytes written as 14 lower-case digits. The next seed spells the same bytes in upper
    // case.
    seed("ps_state_text_fuzz", "written", to_hex_text({0x73, 0x31, 0x76, 0x63, 0x00, 0xff, 0x10}));
    seed("ps_state_text_fuzz", "upper-case", "7331766300FF10");
    seed("ps_state_text_fuzz", "odd", "00ab1");
    // Characters that are not hex digits; the reader counts each of them as 0.
    seed("ps_state_text_fuzz", "not-digits", "zz#\xff 9G");
    // The explicit length keeps both zero bytes in the six-character text.
    seed("ps_state_text_fuzz", "with-zero", std::string("ab\0cd\0", 6));
}

void preset_seeds()
{
    // Presets saved by the preset manager from a component with one parameter
    // of every kind, and the broken forms the preset tests load.
    test::attached_component attached;
    preset_manager presets(attached.component);
    std::string written;
    // If the save fails, written stays empty, and the seed and every variant below become empty
    // files.
    if (presets.save_preset_file("seed", true) == preset_saved)
        written = read_text(presets.get_preset_path("seed"));
    // Deleting the preset keeps the manager's folder as it was before the run.
    presets.delete_preset_file("seed");
    seed("preset_fuzz", "written.json", written);
    // Replaces only the first match. When from is not found, the text comes back unchanged, so
    // that seed repeats written.
    const auto replaced = [&written](const std::string& from, const std::string& to) {
        std::string text = written;
        if (const std::size_t at = text.find(from); at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    seed("preset_fuzz", "state-byte-256.json", replaced("\"plugin_state\":[", "\"plugin_state\":[256,"));
    seed("preset_fuzz", "state-size-above.json", replaced("\"plugin_state_size\":", "\"plugin_state_size\":1"));
    seed("preset_fuzz", "count-as-text.json", replaced("\"parameter_count\":5", "\"parameter_count\":\"5\""));
    seed("preset_fuzz", "other-product.json", replaced("\"plugin_name\":\"", "\"plugin_name\":\"Other"));
    // Matches only a value of 2 written at the end of a line.
    seed("preset_fuzz", "integral-as-float.json", replaced("\"param_value\":2\n", "\"param_value\":2.5\n"));
    seed("preset_fuzz", "colour-of-three.json", replaced("\"param_value\":[", "\"param_value\":[1e40, "));
    seed("preset_fuzz", "unescaped-quote.json", replaced("\"param_name\":\"Angle\"", "\"param_name\":\"An\"gle\""));
    // Cuts the file in half, leaving an unclosed document.
    seed("preset_fuzz", "truncated.json", written.substr(0, written.size() / 2));
    // A single integral parameter holding the smallest 32-bit value, plus three state bytes.
    seed("preset_fuzz", "small.json",
         "{\"plugin_name\":\"Huedial\",\"parameter_count\":1,\"parameters\":[{\"param_name\":\"Steps\","
         "\"param_id\":" + std::to_string(std::uint32_t(id_from_name("Steps"))) +
         ",\"param_type\":\"integral\",\"param_value\":-2147483648}],\"plugin_state_size\":3,"
         "\"plugin_state\":[1,2,3]}");
}

} // namespace

// Exits with 2 unless exactly one folder is given. The scratch app data is set up before any seed
// is written, so the preset manager writes there.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer <corpus folder>\n");
        return 2;
    }
    corpus_root = argv[1];
    huedial_fuzz::use_scratch_app_data();
    theme_seeds();
    lut_seeds();
    folder_seeds();
    text_seeds();
    effect_seeds();
    module_seeds();
    png_seeds();
    filter_seeds();
    preset_seeds();
    return 0;
}
