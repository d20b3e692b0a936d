// Import of a theme from a folder with theme.json, a background image and LUT files.
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "debug_capture.h"
#include "framework/ids.h"
#include "store/huedial_vault.h"
#include "store/lut_files.h"
#include "store_test_support.h"
#include "tests/support/wheel_png.h"

namespace vx1 {
namespace {

using test::temp_folder;
using test::write_file;

// Held as a std::string so tests can cut bytes off or patch them.
const std::string wheel_bytes = huedial_test::wheel_png;

// Two LUTs of different formats; the fractional 180.5 shows that a rotation keeps its fraction.
const std::string good_json = R"({
  "name": "Dusk",
  "version": 1,
  "wheel": { "background": "wheel.png" },
  "luts": [ { "name": "a.cube", "rotation": 0 }, { "name": "b.3dl", "rotation": 180.5 } ]
})";

// An identity table of 2 steps with red scaled: gain 0.5 turns the last cell's red from 1.0 into
// 0.5, while green and blue keep their identity values.
void write_cube(const std::filesystem::path& path, float red_gain)
{
    lut_data table(2);
    table.set_identity();
    for (tColorARGB& c : table.points)
        c.r *= red_gain;
    // ASSERT_TRUE here returns only from write_cube, not from the calling test.
    ASSERT_TRUE(write_cube_lut(table, path.string(), 17, "", ""));
}

// Each test gets a fresh folder holding wheel.png, a.cube (red halved), b.3dl (identity) and
// post.cube (red quartered); theme.json is written by each test itself.
class ThemeFolderImport : public testing::Test {
protected:
    void SetUp() override
    {
        write_file(folder / "wheel.png", wheel_bytes);
        write_cube(folder / "a.cube", 0.5f);
        lut_data table(2);
        table.set_identity();
        ASSERT_TRUE(write_3dl_lut(table, (folder / "b.3dl").string(), "", ""));
        // The distinct gain 0.25 lets a test tell which file became the post-processing LUT.
        write_cube(folder / "post.cube", 0.25f);
    }

    std::shared_ptr<tintset_v1> import(const std::string& json)
    {
        write_file(folder / "theme.json", json);
        return import_folder();
    }
    std::shared_ptr<tintset_v1> import_folder()
    {
        // Preset to sentinel texts so a test can see whether the import wrote a message; a
        // successful import leaves them as they are.
        english = "untouched";
        german = "unberührt";
        return huedial_vault::import_theme_from_folder(folder.str(), english, german);
    }
    std::string path_of(const std::string& name) const { return (folder / name).string(); }

    temp_folder folder;
    std::string english;
    std::string german;
    // Collects debug output: a success logs no line, each refusal below logs exactly one.
    test::debug_capture debug;
};

TEST_F(ThemeFolderImport, BuildsTheThemeFromItsFiles)
{
    const auto theme = import(good_json);
    ASSERT_TRUE(theme) << english;
    EXPECT_EQ(english, "untouched");
    EXPECT_EQ(german, "unberührt");
    EXPECT_EQ(theme->get_name(), "Dusk");
    EXPECT_EQ(theme->get_version(), 1u);
    // The background is kept as the file's raw bytes, unchanged.
    ASSERT_EQ(theme->get_background_raw_data_length(), wheel_bytes.size());
    EXPECT_EQ(std::string(theme->get_background_raw_data(), wheel_bytes.size()), wheel_bytes);
    const auto luts = theme->get_luts();
    ASSERT_EQ(luts.size(), 2u);
    EXPECT_EQ(luts[0].angle, 0.0f);
    EXPECT_EQ(luts[1].angle, 180.5f);
    // a.cube halves red: the last cell's red is the written 0.5000.
    EXPECT_FLOAT_EQ(luts[0].lut->cells[lut_argb<32>::index_of(31, 31, 31)].r, 0.5f);
    // Green stays 1.0 in that last cell of the 32-step table, so only red was scaled.
    EXPECT_FLOAT_EQ(luts[0].lut->cells[lut_argb<32>::index_of(31, 31, 31)].g, 1.0f);
    // good_json has no post_processing member.
    EXPECT_FALSE(theme->get_post_processing_lut());
    EXPECT_TRUE(debug.lines().empty());
}

TEST_F(ThemeFolderImport, NewThemeUidIsTheHashOfNameAndTime)
{
    // Timestamps taken before and after the import: the uid must hash the name with one of them,
    // which allows for the clock ticking during the import.
    const std::string before = huedial_vault::get_current_timestamp();
    const auto theme = import(good_json);
    const std::string after = huedial_vault::get_current_timestamp();
    ASSERT_TRUE(theme);
    const std::uint32_t uid = theme->get_uuid();
    EXPECT_TRUE(uid == id_from_name("Dusk" + before) || uid == id_from_name("Dusk" + after));
}

TEST_F(ThemeFolderImport, ByteOrderMarkIsSkipped)
{
    // The UTF-8 byte-order mark in front of the JSON.
    const auto theme = import("\xEF\xBB\xBF" + good_json);
    ASSERT_TRUE(theme) << english;
    EXPECT_EQ(theme->get_name(), "Dusk");
}

// One uid text, with the version it goes with and the uid it must yield.
struct uid_case {
    std::string uid_member;
    std::uint32_t version;
    std::uint32_t uid;
};

TEST_F(ThemeFolderImport, UidTextIsReadAsHexadecimal)
{
    // Hex digits are read up to the first non-digit: 0001e240 is 123456, the 0x prefix is taken
    // (0x2A is 42), "zz" yields 0, and "ff00 tail" stops at the space, giving 65280.
    const uid_case cases[] = {
        {R"("uid": "0001e240")", 2, 123456},
        {R"("uid": "0x2A")", 3, 42},
        {R"("uid": "zz")", 2, 0},
        {R"("uid": "ff00 tail")", 1, 0xff00},
    };
    for (const uid_case& c : cases) {
        SCOPED_TRACE(c.uid_member);
        // Doubled braces are literal braces in fmt's format string.
        const auto theme = import(fmt::format(
            R"({{"name": "N", "version": {}, {}, "wheel": {{"background": "wheel.png"}},
                "luts": [{{"name": "a.cube"}}, {{"name": "b.3dl", "rotation": 90}}]}})",
            c.version, c.uid_member));
        ASSERT_TRUE(theme) << english;
        EXPECT_EQ(theme->get_uuid(), c.uid);
        EXPECT_EQ(theme->get_version(), c.version);
        EXPECT_EQ(theme->get_luts()[0].angle, 0.0f);  // no rotation means 0
    }
}

TEST_F(ThemeFolderImport, PostProcessingLutOnlyWhenEnabledIsJsonTrue)
{
    // Builds a two-LUT theme.json with the given post_processing member as its last member.
    const auto with = [&](const std::string& post) {
        return import(R"({"name": "N", "version": 1, "wheel": {"background": "wheel.png"},
                          "luts": [{"name": "a.cube"}, {"name": "b.3dl", "rotation": 90}], )" +
                      post + "}");
    };
    // Only the boolean true, with a file that exists, gives a post-processing LUT; post.cube's
    // last cell has red 0.25.
    const auto enabled = with(R"("post_processing": {"enabled": true, "lut": "post.cube"})");
    ASSERT_TRUE(enabled) << english;
    ASSERT_TRUE(enabled->get_post_processing_lut());
    EXPECT_FLOAT_EQ(enabled->get_post_processing_lut()->cells.back().r, 0.25f);

    // "lut" names a missing file: it is not read unless enabled is true.
    for (const char* post : {R"("post_processing": {"enabled": "true", "lut": "missing.cube"})",
                             R"("post_processing": {"enabled": 1, "lut": "missing.cube"})",
                             R"("post_processing": {"enabled": false, "lut": "missing.cube"})",
                             R"("post_processing": {"lut": "missing.cube"})",
                             R"("post_processing": "yes")"}) {
        SCOPED_TRACE(post);
        const auto theme = with(post);
        ASSERT_TRUE(theme) << english;
        // None of these forms is a refusal; the theme imports without a post-processing LUT.
        EXPECT_FALSE(theme->get_post_processing_lut());
    }
}

// A LUT reader's exception is not a message of the import: it reaches the caller.
TEST_F(ThemeFolderImport, ShortLutFileRaisesTheReadersException)
{
    // The header promises 2 steps per axis, 8 rows, but only one row follows.
    write_file(folder / "a.cube", "LUT_3D_SIZE 2\n0 0 0\n");
    write_file(folder / "theme.json", good_json);
    // import_folder rather than import, since theme.json is already written.
    EXPECT_THROW(import_folder(), std::logic_error);
}

// The messages may hold {folder}, which the test replaces with the fixture's folder path.
struct failure_case {
    const char* what;
    const char* json;  // null: no theme.json at all
    std::string english;
    std::string german;
};

// Texts shared by several cases below.
const std::string no_name_en = "Need to specify theme name (\"name\": \"myname\") in theme.json root.";
const std::string no_name_de =
    "Der Name der Theme muss als \"name\": \"myname\" in der Datei theme.json in der obersten JSON-Ebene stehen.";
const std::string no_version_en = "Need to specify theme version (\"version\": N) in theme.json root.";
const std::string no_version_de = "Die Version der Theme muss als \"version\": N (ganze Zah) in der Datei theme.json "
                                  "in der obersten JSON-Ebene stehen.";
const std::string no_background_en = "Need to specify the wheel's background image as \"background\": \"file.png\" "
                                     "inside the object \"wheel\" in theme.json root.";
const std::string no_background_de = "Das Hintergrundbild des Farbrads muss als \"background\": \"datei.png\" im "
                                     "Objekt \"wheel\" in der obersten JSON-Ebene der Datei theme.json stehen.";
const std::string lut_without_name_en =
    "Each entry of \"luts\" in theme.json needs the LUT's file name (\"name\": \"file.cube\").";
const std::string lut_without_name_de =
    "Jeder Eintrag von \"luts\" in der Datei theme.json braucht den Dateinamen der LUT (\"name\": \"datei.cube\").";
const std::string inconsistent_en = "Theme is not self-consistent. Please check the angle values.";
const std::string inconsistent_de = "Die Theme ist nicht schlüssig. Überprüfen Sie bitte die Winkelzahlen.";

// Macros, not string constants, so they join by literal concatenation into the char pointers of
// failure_case.
#define WHEEL R"("wheel": {"background": "wheel.png"})"
#define TWO_LUTS R"("luts": [{"name": "a.cube"}, {"name": "b.3dl", "rotation": 180}])"

// Several cases add a uid, a wheel or luts so that the only fault left is the one named; a missing
// and an empty theme.json give the same message, and an empty background name points at the folder
// itself, with a trailing slash.
const failure_case failure_cases[] = {
    {"no theme.json", nullptr, "Failed to open or read file '{folder}/theme.json'",
     "Fehler beim Öffnen oder beim Lesen der Datei '{folder}/theme.json'"},
    {"empty theme.json", "", "Failed to open or read file '{folder}/theme.json'",
     "Fehler beim Öffnen oder beim Lesen der Datei '{folder}/theme.json'"},
    {"comment after a value", "{\"name\": \"N\" /* c */}",
     "The file 'theme.json' file may have formatting errors (code 6).",
     "Die Datei 'theme.json' ist eventuell nicht korrekt formatiert (Fehlercode 6)."},
    {"leading comment", "// theme\n{\"name\": \"N\"}",
     "The file 'theme.json' file may have formatting errors (code 3).",
     "Die Datei 'theme.json' ist eventuell nicht korrekt formatiert (Fehlercode 3)."},
    {"trailing comma", "{\"name\": \"N\", \"version\": 1,}",
     "The file 'theme.json' file may have formatting errors (code 4).",
     "Die Datei 'theme.json' ist eventuell nicht korrekt formatiert (Fehlercode 4)."},
    {"only a byte-order mark", "\xEF\xBB\xBF", "The file 'theme.json' file may have formatting errors (code 1).",
     "Die Datei 'theme.json' ist eventuell nicht korrekt formatiert (Fehlercode 1)."},
    {"two roots", "{} {}", "The file 'theme.json' file may have formatting errors (code 2).",
     "Die Datei 'theme.json' ist eventuell nicht korrekt formatiert (Fehlercode 2)."},
    {"name is a number", "{\"name\": 5, \"version\": 1}", no_name_en, no_name_de},
    {"root is an array", "[{\"name\": \"N\"}]", no_name_en, no_name_de},
    {"version missing", "{\"name\": \"N\"}", no_version_en, no_version_de},
    {"version is text", "{\"name\": \"N\", \"version\": \"1\"}", no_version_en, no_version_de},
    {"version 0", "{\"name\": \"N\", \"version\": 0}", "Theme version must be greater equal 1.",
     "Die Version der Theme muss größer oder gleich 1 sein."},
    {"version -3", "{\"name\": \"N\", \"version\": -3}", "Theme version must be greater equal 1.",
     "Die Version der Theme muss größer oder gleich 1 sein."},
    {"version 2.0", "{\"name\": \"N\", \"version\": 2.0, \"uid\": \"1\"}",
     "Theme version must be a whole number (\"version\": N) in theme.json root.",
     "Die Version der Theme muss in der Datei theme.json eine ganze Zahl sein (\"version\": N)."},
    {"version beyond 32 bits", "{\"name\": \"N\", \"version\": 4294967297, \"uid\": \"1\"}",
     "Theme version must be a whole number (\"version\": N) in theme.json root.",
     "Die Version der Theme muss in der Datei theme.json eine ganze Zahl sein (\"version\": N)."},
    {"version 2 without uid", "{\"name\": \"N\", \"version\": 2, " WHEEL "}",
     "If theme version is greater then 1, need to specify the \"uid\" of an existing theme that is to be modified.",
     "Wenn die Version der Theme größer als 1 sein soll, muss auch die \"uid\" einer vorhandenen Theme angegeben "
     "sein."},
    {"uid is a number", "{\"name\": \"N\", \"version\": 2, \"uid\": 12}",
     "The \"uid\" in theme.json must be a text holding a hexadecimal number (\"uid\": \"0001e240\").",
     "Die \"uid\" in der Datei theme.json muss ein Text mit einer Hexadezimalzahl sein (\"uid\": \"0001e240\")."},
    {"no wheel", "{\"name\": \"N\", \"version\": 1}", no_background_en, no_background_de},
    {"wheel is text", "{\"name\": \"N\", \"version\": 1, \"wheel\": \"wheel.png\"}", no_background_en,
     no_background_de},
    {"background is a number", "{\"name\": \"N\", \"version\": 1, \"wheel\": {\"background\": 1}}", no_background_en,
     no_background_de},
    {"background missing on disk", "{\"name\": \"N\", \"version\": 1, \"wheel\": {\"background\": \"gone.png\"}}",
     "Failed to open or read file '{folder}/gone.png'.",
     "Die Datei '{folder}/gone.png' konnte nicht gefunden, nicht geöffnet oder nicht gelesen werden."},
    {"background is the folder", "{\"name\": \"N\", \"version\": 1, \"wheel\": {\"background\": \"\"}}",
     "Failed to open or read file '{folder}/'.",
     "Die Datei '{folder}/' konnte nicht gefunden, nicht geöffnet oder nicht gelesen werden."},
    {"luts is an object", "{\"name\": \"N\", \"version\": 1, " WHEEL ", \"luts\": {\"name\": \"a.cube\"}}",
     "The entry \"luts\" in theme.json root must be an array of LUT entries.",
     "Der Eintrag \"luts\" in der obersten JSON-Ebene der Datei theme.json muss ein Array von LUT-Einträgen sein."},
    {"lut without name", "{\"name\": \"N\", \"version\": 1, " WHEEL ", \"luts\": [{\"rotation\": 3}]}",
     lut_without_name_en, lut_without_name_de},
    {"lut entry is text", "{\"name\": \"N\", \"version\": 1, " WHEEL ", \"luts\": [\"a.cube\"]}",
     lut_without_name_en, lut_without_name_de},
    {"rotation is text",
     "{\"name\": \"N\", \"version\": 1, " WHEEL ", \"luts\": [{\"name\": \"a.cube\", \"rotation\": \"90\"}]}",
     "The \"rotation\" of the LUT 'a.cube' in theme.json must be a number of degrees.",
     "Die \"rotation\" der LUT 'a.cube' in der Datei theme.json muss eine Zahl (in Grad) sein."},
    {"rotation beyond float",
     "{\"name\": \"N\", \"version\": 1, " WHEEL ", \"luts\": [{\"name\": \"a.cube\", \"rotation\": 1e300}]}",
     "The \"rotation\" of the LUT 'a.cube' in theme.json must be a number of degrees.",
     "Die \"rotation\" der LUT 'a.cube' in der Datei theme.json muss eine Zahl (in Grad) sein."},
    {"lut is a png", "{\"name\": \"N\", \"version\": 1, " WHEEL ", \"luts\": [{\"name\": \"wheel.png\"}]}",
     "Failed to load LUT from file or resource 'wheel.png'.",
     "Fehler beim Laden einer LUT aus der Datei oder Ressource'wheel.png'."},
    {"lut file missing", "{\"name\": \"N\", \"version\": 1, " WHEEL ", \"luts\": [{\"name\": \"sub/none.cube\"}]}",
     "Failed to load LUT from file or resource 'sub/none.cube'.",
     "Fehler beim Laden einer LUT aus der Datei oder Ressource'sub/none.cube'."},
    {"post-processing lut missing on disk",
     "{\"name\": \"N\", \"version\": 1, " WHEEL ", " TWO_LUTS
     ", \"post_processing\": {\"enabled\": true, \"lut\": \"none.3dl\"}}",
     "Failed to load LUT from file or resource 'none.3dl'.",
     "Fehler beim Laden einer LUT aus der Datei oder Ressource'none.3dl'."},
    {"post-processing enabled without lut",
     "{\"name\": \"N\", \"version\": 1, " WHEEL ", " TWO_LUTS ", \"post_processing\": {\"enabled\": true}}",
     "With \"enabled\": true, \"post_processing\" in theme.json needs the LUT's file name (\"lut\": \"file.cube\").",
     "Mit \"enabled\": true braucht \"post_processing\" in der Datei theme.json den Dateinamen der LUT "
     "(\"lut\": \"datei.cube\")."},
    {"no luts", "{\"name\": \"N\", \"version\": 1, " WHEEL "}", inconsistent_en, inconsistent_de},
    {"two luts at one angle",
     "{\"name\": \"N\", \"version\": 1, " WHEEL
     ", \"luts\": [{\"name\": \"a.cube\", \"rotation\": 10}, {\"name\": \"b.3dl\", \"rotation\": 10}]}",
     inconsistent_en, inconsistent_de},
};

// Replaces every {folder}, 8 characters long, e.g. "'{folder}/gone.png'" with folder /tmp/x
// becomes "'/tmp/x/gone.png'".
std::string with_folder(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find("{folder}")) != std::string::npos;)
        text.replace(at, 8, folder);
    return text;
}

TEST_F(ThemeFolderImport, EachFailureGivesItsMessagesInBothLanguages)
{
    for (const failure_case& c : failure_cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's theme.json so the case with null json finds none.
        std::filesystem::remove(folder / "theme.json");
        if (c.json)
            write_file(folder / "theme.json", c.json);
        // Cleared so the line count below is this case's own.
        debug.clear();
        EXPECT_FALSE(import_folder());
        EXPECT_EQ(english, with_folder(c.english, folder.str()));
        EXPECT_EQ(german, with_folder(c.german, folder.str()));
        const std::vector<std::string> lines = debug.lines();
        ASSERT_EQ(lines.size(), 1u);
        // For a parse error the debug line is the message followed by the raw theme.json text;
        // otherwise it is the message alone. c.json is null only for the missing file, which is no
        // parse error, so no null pointer is appended.
        const bool parse_error = english.find("formatting errors") != std::string::npos;
        EXPECT_EQ(lines[0], parse_error ? english + c.json : english);
    }
}

// A pipe named theme.json must not block the import.
TEST_F(ThemeFolderImport, PipeInsteadOfAFileIsNotRead)
{
    // Opening a FIFO for reading waits for a writer, so a read attempt would hang this test
    // instead of failing it.
    ASSERT_EQ(mkfifo((folder / "theme.json").c_str(), 0600), 0);
    EXPECT_FALSE(import_folder());
    // This message, unlike the background one, has no final period.
    EXPECT_EQ(english, "Failed to open or read file '" + path_of("theme.json") + "'");

    std::filesystem::remove(folder / "theme.json");
    ASSERT_EQ(mkfifo((folder / "pipe.cube").c_str(), 0600), 0);
    EXPECT_FALSE(import(R"({"name": "N", "version": 1, "wheel": {"background": "wheel.png"},
                            "luts": [{"name": "pipe.cube"}]})"));
    // A LUT that is a pipe fails with the ordinary LUT-load message.
    EXPECT_EQ(english, "Failed to load LUT from file or resource 'pipe.cube'.");
}

// A wheel image the editor cannot show, or one whose chunk claims more than
// the file holds (which the decoder would take in memory first), is refused:
// stored, the theme would be skipped at the next start.
TEST_F(ThemeFolderImport, AWheelImageThatIsNoWholeSquarePngIsRefused)
{
    // Writes width and height big-endian into the IHDR fields at bytes 16 to 19 and 20 to 23
    // (after the 8-byte signature and the chunk's length and type); e.g. width 4 gives bytes 0 0 0
    // 4.
    const auto with_size = [](std::uint32_t width, std::uint32_t height) {
        std::string png = wheel_bytes;
        for (int k = 0; k < 4; ++k) {
            png[16 + k] = static_cast<char>(width >> (24 - 8 * k));
            png[20 + k] = static_cast<char>(height >> (24 - 8 * k));
        }
        return png;
    };
    // Each wheel breaks a single rule; removing 12 bytes drops the IEND chunk, which carries no
    // data.
    const struct {
        const char* what;
        std::string bytes;
    } wheels[] = {
        {"not a PNG", "GIF89a and then some"},
        {"a chunk claiming 2 GB", huedial_test::wheel_png_claiming_2_gib},
        {"cut before its end chunk", wheel_bytes.substr(0, wheel_bytes.size() - 12)},
        {"not square", with_size(4, 3)},
        {"larger than a wheel", with_size(5000, 5000)},
        {"no pixels", with_size(0, 0)},
    };
    for (const auto& wheel : wheels) {
        SCOPED_TRACE(wheel.what);
        write_file(folder / "wheel.png", wheel.bytes);
        EXPECT_FALSE(import(good_json));
        // Every kind of fault gives the same message in both languages.
        EXPECT_EQ(english, "The wheel's background image '" + path_of("wheel.png") +
                               "' must be a whole PNG file of a square image of at most 4096x4096 pixels.");
        EXPECT_EQ(german, "Das Hintergrundbild des Farbrads '" + path_of("wheel.png") +
                              "' muss eine vollständige PNG-Datei eines quadratischen Bildes von höchstens 4096x4096 "
                              "Pixeln sein.");
    }
    // 4096 on both sides is the largest size still accepted.
    write_file(folder / "wheel.png", with_size(4096, 4096));
    EXPECT_TRUE(import(good_json)) << english;
}

// theme.json and the wheel image are read up to their caps; a larger file
// is reported like one that cannot be read.
TEST_F(ThemeFolderImport, FilesAboveTheirCapsAreNotRead)
{
    std::string json = good_json;
    // Padded with spaces to exactly the limit, which still parses and imports; one byte more is
    // refused.
    json.resize(huedial_vault::theme_description_size_limit, ' ');
    EXPECT_TRUE(import(json)) << english;
    json += ' ';
    EXPECT_FALSE(import(json));
    // This message ends in a newline, unlike the one for a missing theme.json.
    EXPECT_EQ(english, "Failed to open or read file '" + path_of("theme.json") + "'\n");

    std::string wheel = wheel_bytes;
    // Zero bytes after the PNG up to the limit are kept: the stored length is the padded size.
    wheel.resize(huedial_vault::background_size_limit, '\0');
    write_file(folder / "wheel.png", wheel);
    const auto theme = import(good_json);
    ASSERT_TRUE(theme) << english;
    EXPECT_EQ(theme->get_background_raw_data_length(), wheel.size());
    wheel += '\0';
    write_file(folder / "wheel.png", wheel);
    EXPECT_FALSE(import(good_json));
    // One byte over the limit gives the same message as an unreadable background, with a final
    // period.
    EXPECT_EQ(english, "Failed to open or read file '" + path_of("wheel.png") + "'.");
}

// theme.json naming `count` LUTs at angles 30 degrees apart, all of the
// file `lut`.
std::string json_with_luts(std::size_t count, const std::string& lut)
{
    // Angles are 30*i mod 360, so up to 12 entries get distinct angles; 2000 entries repeat them,
    // e.g. i = 12 gives 0 again.
    std::string json = R"({"name": "Many", "version": 1, "wheel": {"background": "wheel.png"}, "luts": [)";
    for (std::size_t i = 0; i < count; ++i)
        json += (i ? ", " : "") + fmt::format(R"({{"name": "{}", "rotation": {}}})", lut, 30 * i % 360);
    return json + "]}";
}

// A theme keeps as many anchor LUTs as a project's theme state holds: a
// longer list is refused before any LUT file is read (the named files do
// not even exist), however long it is.
TEST_F(ThemeFolderImport, MoreLutsThanAThemeKeepsAreRefusedBeforeAnyIsRead)
{
    const struct {
        std::size_t count;
        const char* lut;
        bool imported;
    } cases[] = {{10, "a.cube", true}, {11, "missing.cube", false}, {2000, "missing.cube", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto theme = import(json_with_luts(c.count, c.lut));
        EXPECT_EQ(theme != nullptr, c.imported) << english;
        if (c.imported) {
            EXPECT_EQ(theme->get_luts().size(), c.count);
            continue;
        }
        EXPECT_EQ(english, fmt::format("theme.json lists {} LUTs in \"luts\"; a theme keeps at most 10.", c.count));
        EXPECT_EQ(german, fmt::format("Die Datei theme.json nennt {} LUTs in \"luts\"; eine Theme kann höchstens "
                                      "10 enthalten.",
                                      c.count));
    }
}

// A theme that the store could not write as a theme file, or not read back,
// would be lost at the next start: it is refused at import.
TEST_F(ThemeFolderImport, ThemeTheStoreCouldNotReadBackIsRefused)
{
    // 65536 bytes, one over the limit; the name of 65535 bytes below imports.
    const std::string name(0x10000, 'n');
    EXPECT_FALSE(import(R"({"name": ")" + name + R"(", "version": 1, "wheel": {"background": "wheel.png"},
                            "luts": [{"name": "a.cube"}, {"name": "b.3dl", "rotation": 90}]})"));
    EXPECT_EQ(english, "The theme would not fit a theme file the store can read back (at most 64 MiB, and a name of "
                       "at most 65535 bytes).");
    EXPECT_TRUE(import(R"({"name": ")" + name.substr(1) + R"(", "version": 1, "wheel": {"background": "wheel.png"},
                           "luts": [{"name": "a.cube"}, {"name": "b.3dl", "rotation": 90}]})"))
        << english;
}

TEST_F(ThemeFolderImport, DeeplyNestedJsonIsRefusedWithoutExhaustingTheStack)
{
    // Far deeper than a recursive parser's stack allows, within the size cap.
    const std::string deep = "{\"name\": " + std::string(1000000, '[');
    // Only the start of the message is checked, rfind at 0 being a starts-with test; the code
    // number is left open.
    EXPECT_FALSE(import(deep));
    EXPECT_EQ(english.rfind("The file 'theme.json' file may have formatting errors (code ", 0), 0u) << english;

    // 5000 balanced levels inside an unnamed member parse; the import then fails only for lacking
    // a wheel, so the nesting and the unknown member were accepted.
    std::string nested_ok = "{\"name\": \"N\", \"version\": 1, \"deep\": " + std::string(5000, '[') +
                            std::string(5000, ']') + "}";
    EXPECT_FALSE(import(nested_ok));
    EXPECT_EQ(english, no_background_en);
}

TEST_F(ThemeFolderImport, ArbitraryBytesNeverCrash)
{
    // A fixed seed, so the same 500 inputs come each run.
    std::mt19937 rng(7);
    // JSON tokens, the member names the import reads, lone byte-order-mark bytes, and a backslash
    // and quote that break strings.
    const std::string pieces[] = {"{", "}", "[", "]", "\"name\"", "\"version\"", "\"uid\"", "\"wheel\"",
                                  "\"background\"", "\"luts\"", "\"rotation\"", "\"post_processing\"",
                                  "\"enabled\"", "\"lut\"", ":", ",", "1", "2.5", "-1", "true", "\"a.cube\"",
                                  "\"wheel.png\"", "null", "\"x\"", "\xEF", "\xBB\xBF", "\\", "\""};
    for (int round = 0; round < 500; ++round) {
        std::string json;
        // 0 to 39 pieces per round.
        const int count = static_cast<int>(rng() % 40);
        for (int i = 0; i < count; ++i)
            json += pieces[rng() % std::size(pieces)];
        write_file(folder / "theme.json", json);
        // Exceptions are tolerated, as a LUT reader's can reach the caller; the test asks only
        // that nothing crashes and that every refusal fills both messages.
        try {
            const auto theme = import_folder();
            if (!theme) {
                EXPECT_FALSE(english.empty());
                EXPECT_FALSE(german.empty());
            }
        } catch (const std::exception&) {
        }
    }
}

// A theme folder beside a folder whose files no theme.json may reach.
class ThemeFolderConfinement : public testing::Test {
protected:
    // The outer folder holds theme, with an empty sub folder, and outside, whose secret.cube has
    // red 0.125.
    void SetUp() override
    {
        std::filesystem::create_directories(theme / "sub");
        std::filesystem::create_directories(outside);
        write_file(theme / "wheel.png", wheel_bytes);
        write_cube(theme / "a.cube", 0.5f);
        write_cube(theme / "b.cube", 0.75f);
        write_file(outside / "secret.png", "secret");
        write_cube(outside / "secret.cube", 0.125f);
    }

    // {outside} in the text stands for the outside folder's absolute path.
    std::string resolved(std::string text) const
    {
        // {outside} is 9 characters long.
        for (std::size_t at; (at = text.find("{outside}")) != std::string::npos;)
            text.replace(at, 9, outside.string());
        return text;
    }

    // The folder imported is passed apart from where theme.json is written, so a test can name the
    // theme folder through a link or with a trailing separator.
    std::shared_ptr<tintset_v1> import(const std::string& json, const std::filesystem::path& chosen)
    {
        write_file(theme / "theme.json", resolved(json));
        english = "untouched";
        german = "unberührt";
        return huedial_vault::import_theme_from_folder(chosen.string(), english, german);
    }

    temp_folder outer;
    std::filesystem::path theme = outer / "theme";
    std::filesystem::path outside = outer / "outside";
    std::string english;
    std::string german;
    test::debug_capture debug;
};

// The second LUT is always b.cube at 180 degrees; an empty post leaves out post_processing.
std::string theme_naming(const std::string& background, const std::string& lut, const std::string& post = "")
{
    std::string json = R"({"name": "N", "version": 1, "wheel": {"background": ")" + background +
                       R"("}, "luts": [{"name": ")" + lut + R"("}, {"name": "b.cube", "rotation": 180}])";
    if (!post.empty())
        json += R"(, "post_processing": {"enabled": true, "lut": ")" + post + R"("})";
    return json + "}";
}

// One name that theme.json gives, with the links to make beside it and the expected result.
struct confinement_case {
    const char* what;
    std::string json;
    // Links made in the theme folder: name, target ({outside} allowed).
    std::vector<std::pair<std::string, std::string>> links;
    // The name the refusal quotes; empty when the import succeeds.
    std::string refused;
};

const confinement_case confinement_cases[] = {
    {"absolute background", theme_naming("{outside}/secret.png", "a.cube"), {}, "{outside}/secret.png"},
    {"background climbing out", theme_naming("../outside/secret.png", "a.cube"), {}, "../outside/secret.png"},
    {"background linked outside", theme_naming("link.png", "a.cube"), {{"link.png", "{outside}/secret.png"}},
     "link.png"},
    {"absolute lut", theme_naming("wheel.png", "{outside}/secret.cube"), {}, "{outside}/secret.cube"},
    {"lut climbing out", theme_naming("wheel.png", "../outside/secret.cube"), {}, "../outside/secret.cube"},
    {"lut climbing out through a sub-folder", theme_naming("wheel.png", "sub/../../outside/secret.cube"), {},
     "sub/../../outside/secret.cube"},
    {"lut linked outside", theme_naming("wheel.png", "link.cube"), {{"link.cube", "{outside}/secret.cube"}},
     "link.cube"},
    {"lut in a folder linked outside", theme_naming("wheel.png", "linked/secret.cube"),
     {{"linked", "{outside}"}}, "linked/secret.cube"},
    {"absolute post-processing lut", theme_naming("wheel.png", "a.cube", "{outside}/secret.cube"), {},
     "{outside}/secret.cube"},
    {"post-processing lut climbing out", theme_naming("wheel.png", "a.cube", "../outside/secret.cube"), {},
     "../outside/secret.cube"},
    {"lut through a sub-folder and back", theme_naming("wheel.png", "sub/../a.cube"), {}, ""},
    // ".." after a link climbs from where the link points: here/.. is the
    // outer folder, and the name comes back to the theme's own a.cube.
    {"lut climbing from a folder linked inside and back", theme_naming("wheel.png", "here/../theme/a.cube"),
     {{"here", "."}}, ""},
    {"lut linked inside", theme_naming("wheel.png", "alias.cube"), {{"alias.cube", "a.cube"}}, ""},
    {"background in a folder linked inside", theme_naming("images/wheel.png", "a.cube"), {{"images", "."}}, ""},
};

TEST_F(ThemeFolderConfinement, NamesLeavingTheFolderAreRefusedInBothLanguages)
{
    for (const confinement_case& c : confinement_cases) {
        SCOPED_TRACE(c.what);
        // The links are made just for this case and removed before any assertion, so a failing
        // ASSERT cannot leave a name that makes the next case's create_symlink fail.
        for (const auto& [name, target] : c.links)
            std::filesystem::create_symlink(resolved(target), theme / name);
        debug.clear();
        const auto imported = import(c.json, theme);
        for (const auto& link : c.links)
            std::filesystem::remove(theme / link.first);

        if (c.refused.empty()) {
            ASSERT_TRUE(imported) << english;
            // An accepted name leaves the messages unchanged.
            EXPECT_EQ(english, "untouched");
            continue;
        }
        EXPECT_FALSE(imported);
        const std::string name = resolved(c.refused);
        EXPECT_EQ(english, "The file '" + name + "' named in theme.json lies outside the theme's folder. The files "
                           "of a theme must be inside the folder that holds theme.json.");
        EXPECT_EQ(german, "Die in der Datei theme.json genannte Datei '" + name + "' liegt außerhalb des Ordners der "
                          "Theme. Die Dateien einer Theme müssen in dem Ordner liegen, der die Datei theme.json "
                          "enthält.");
        // The refusal logs exactly one debug line, equal to the English message.
        EXPECT_EQ(debug.lines(), std::vector<std::string>{english});
    }
}

// The chosen folder may itself be reached through a link or written with a
// trailing separator: its own files are still inside it.
TEST_F(ThemeFolderConfinement, FolderChosenThroughALinkKeepsItsFiles)
{
    std::filesystem::create_symlink(theme, outer / "theme-link");
    // A link to the theme folder, and the folder with a trailing separator.
    for (const std::filesystem::path& chosen : {outer / "theme-link", theme / ""}) {
        SCOPED_TRACE(chosen.string());
        const auto imported = import(theme_naming("wheel.png", "a.cube", "b.cube"), chosen);
        ASSERT_TRUE(imported) << english;
        // The post-processing LUT is checked too, so all three kinds of name resolve inside the
        // chosen folder.
        EXPECT_TRUE(imported->get_post_processing_lut());
    }
}

// A name that cannot be followed is not opened: it fails like a missing file.
TEST_F(ThemeFolderConfinement, LinkLoopFailsLikeAMissingFile)
{
    // A link to itself, so any name through loop cannot be resolved.
    std::filesystem::create_symlink("loop", theme / "loop");
    EXPECT_FALSE(import(theme_naming("loop/wheel.png", "a.cube"), theme));
    // The background message quotes the full path and ends in a period; the LUT message below
    // quotes the name as written.
    EXPECT_EQ(english, "Failed to open or read file '" + (theme / "loop/wheel.png").string() + "'.");
    EXPECT_FALSE(import(theme_naming("wheel.png", "loop/a.cube"), theme));
    EXPECT_EQ(english, "Failed to load LUT from file or resource 'loop/a.cube'.");
}

} // namespace
} // namespace vx1
