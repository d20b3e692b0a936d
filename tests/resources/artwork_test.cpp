// The editor's images as the build drew them and as the modules carry them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/utils.h"
#include "png_pixels.h"
#include "tests/support/temp_folder.h"

namespace {

using huedial_test::decode_png;
using huedial_test::rgba_image;
namespace fs = std::filesystem;

// Reads the whole file as bytes. A missing or unreadable file gives an empty vector, and the
// comparisons below then fail on size.
std::vector<std::uint8_t> file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads a resource by name through the framework's resource loader and decodes it as PNG. A
// missing resource, like bytes that are not a PNG, gives an image of width 0, which is why each
// test asserts a positive width first.
rgba_image embedded(const std::string& name)
{
    vx1::byte_vector bytes;
    if (!vx1::get_utils()->load_resource_data(name, bytes))
        return {};
    return decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Runs a shell command and reduces its status to the exit code. A child that did not exit
// normally, for example one killed by a signal, gives -1, so it never matches an expected code.
int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One expected image: the resource name with its width and height in pixels.
struct image_size {
    const char* name; // spelled as the editor's resource table spells it
    int width;
    int height;
};

// Lets gtest print a parameter by its name in test names and failures, instead of dumping the
// struct's bytes.
void PrintTo(const image_size& s, std::ostream* os) { *os << s.name; }

// The editor's resource table, then our additions: the toolbar's word mark
// and the window icon images.
const image_size image_sizes[] = {
    {"BUTTON.PNG", 23, 44},
    {"BUTTON_LUT.PNG", 46, 44},
    {"BYPASS.PNG", 64, 48},
    {"CLOSE.PNG", 60, 48},
    {"DELETE.PNG", 52, 56},
    {"DELETE_DISABLED.PNG", 52, 56},
    {"HELP.PNG", 20, 42},
    {"ICON_LOAD.PNG", 56, 56},
    {"LUT_EXPORT.PNG", 127, 40},
    {"PANEL.PNG", 9, 9},
    {"PANEL_FIRST.PNG", 9, 9},
    {"PANEL_TOP.PNG", 9, 9},
    {"PRESET_MENU.PNG", 370, 44},
    {"PRESET_MENU_CLICKED.PNG", 370, 44},
    {"RESET.PNG", 60, 48},
    {"SAVE.PNG", 56, 56},
    {"SLIDER_HANDLE.PNG", 40, 40},
    {"STEP_BACK.PNG", 22, 14},
    {"STEP_FORWARD.PNG", 22, 14},
    {"THEME_NICHT_VERFUEGBAR.PNG", 678, 678},
    {"THEME_NOT_AVAILABLE.PNG", 678, 678},
    {"logo_small.png", 136, 40},
    {"vx_icon_16.png", 16, 16},
    {"vx_icon_32.png", 32, 32},
    {"vx_icon_48.png", 48, 48},
    {"vx_icon_64.png", 64, 64},
    {"vx_icon_256.png", 256, 256},
};

// Parameterised over every row of image_sizes, so each resource becomes its own test case.
class ArtworkImage : public ::testing::TestWithParam<image_size> {};

// Checks that each image decodes at exactly its listed size and has at least one fully opaque
// pixel (alpha 255), so a blank or fully transparent image fails.
TEST_P(ArtworkImage, IsEmbeddedAtItsPixelSizeAndShowsSomething)
{
    const image_size& s = GetParam();
    const rgba_image image = embedded(s.name);
    // ASSERT, not EXPECT: with width 0 there are no pixels, so the remaining checks would say
    // nothing useful.
    ASSERT_GT(image.width, 0) << s.name << " is not an embedded PNG";
    EXPECT_EQ(image.width, s.width);
    EXPECT_EQ(image.height, s.height);
    int opaque = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            opaque += image.at(x, y)[3] == 255;
    EXPECT_GT(opaque, 0) << s.name << " has no opaque pixel";
}

// One test per table row, so a new image needs only a new row in image_sizes.
INSTANTIATE_TEST_SUITE_P(Resources, ArtworkImage, ::testing::ValuesIn(image_sizes));

// Cells of a sheet, with fractional edges where the sheet has an odd size;
// compared over their whole-pixel part.
struct sheet_case {
    // A sheet whose four cells must all look alike, rather than all differ.
    const char* name;
    bool disabled;
};

void PrintTo(const sheet_case& c, std::ostream* os) { *os << c.name; }

// Each sheet is split into four cells: normal at top left, hovered at top right, on at bottom
// left, on and hovered at bottom right.
class IconSheet : public ::testing::TestWithParam<sheet_case> {};

// Keeps only the alpha bytes (every fourth, from offset 3) of an RGBA run, so glyph shapes can be
// compared apart from colour.
std::vector<std::uint8_t> alpha_of(const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> a;
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        a.push_back(rgba[i]);
    return a;
}

TEST_P(IconSheet, FourCellsHoldOneGlyphInTheirOwnLooks)
{
    const sheet_case& c = GetParam();
    const rgba_image sheet = embedded(c.name);
    ASSERT_GT(sheet.width, 0);
    // Cells are the floor of half of each side, and the right and lower cells are measured from
    // the far edge. For width 127: cw = 63, right = 64, so normal covers columns 0..62, hovered
    // covers 64..126, and column 63 belongs to neither.
    const int cw = sheet.width / 2, ch = sheet.height / 2;
    const bool even = sheet.width % 2 == 0 && sheet.height % 2 == 0;
    const int right = sheet.width - cw, lower = sheet.height - ch;
    const auto normal = sheet.region(0, 0, cw, ch);
    const auto hovered = sheet.region(right, 0, cw, ch);
    const auto on = sheet.region(0, lower, cw, ch);
    const auto on_hovered = sheet.region(right, lower, cw, ch);

    // A disabled sheet shows the same picture in all four states.
    if (c.disabled) {
        EXPECT_EQ(hovered, normal);
        EXPECT_EQ(on, normal);
        EXPECT_EQ(on_hovered, normal);
        return;
    }
    // Every pair of the four cells must differ: six comparisons, i < j.
    const std::vector<std::uint8_t> cells[] = {normal, hovered, on, on_hovered};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(cells[i], cells[j]) << c.name << ": cells " << i << " and " << j << " look the same";
    // The glyph must not move when the button switches cells.
    if (sheet.height % 2 == 0) {
        // Normal and on are compared only when the height is even, so that the whole-pixel parts
        // of the two cells line up exactly.
        EXPECT_EQ(alpha_of(on), alpha_of(normal)) << c.name;
    }
    // Hovered is compared with normal only when both sides are even.
    if (even) {
        EXPECT_EQ(alpha_of(hovered), alpha_of(normal)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, IconSheet,
                         ::testing::Values(sheet_case{"bypass.png", false}, sheet_case{"close.png", false},
                                           sheet_case{"delete.png", false}, sheet_case{"delete_disabled.png", true},
                                           sheet_case{"help.png", false}, sheet_case{"icon_load.png", false},
                                           sheet_case{"lut_export.png", false}, sheet_case{"reset.png", false},
                                           sheet_case{"save.png", false}, sheet_case{"step_back.png", false},
                                           sheet_case{"step_forward.png", false}));

TEST(Artwork, LutExportSheetKeepsItsHoveredGlyphWhereTheButtonSamplesIt)
{
    // 127 pixels: the right column starts at 63.5, so the hovered glyph is
    // drawn half a pixel further right than a whole-pixel split would put it.
    const rgba_image sheet = embedded("lut_export.png");
    // The width fixes the shared column at 63, from the split traced in the sheet test above.
    ASSERT_EQ(sheet.width, 127);
    // Each row of that column must be nearly transparent (alpha below 8), so neither glyph bleeds
    // into the column the two cells share.
    for (int y = 0; y < sheet.height; ++y)
        EXPECT_LT(sheet.at(63, y)[3], 8) << "the column the two cells share stays clear, row " << y;
}

TEST(Artwork, ButtonBackgroundsHoldNormalAboveAndPressedBelow)
{
    // Each background is 44 pixels tall: normal in rows 0..21, pressed in rows 22..43.
    for (const char* name : {"button.png", "button_lut.png"}) {
        const rgba_image bg = embedded(name);
        ASSERT_EQ(bg.height, 44) << name;
        const int half = bg.height / 2;
        // Samples the middle of each half: row 11 for normal and row 33 for pressed, both at the
        // horizontal centre.
        const std::uint8_t* normal = bg.at(bg.width / 2, half / 2);
        const std::uint8_t* pressed = bg.at(bg.width / 2, half + half / 2);
        EXPECT_EQ(normal[3], 255) << name;
        EXPECT_EQ(pressed[3], 255) << name;
        // Only the red channel is compared, as a sign that the pressed face is darker.
        EXPECT_LT(pressed[0], normal[0]) << name << ": the pressed face is darker";
        // Each half is a whole face: its corners are rounded off, not cut.
        EXPECT_LT(bg.at(0, 0)[3], 255) << name;
        // Row 22 is the first row of the pressed half, so its left pixel is that face's top
        // corner.
        EXPECT_LT(bg.at(0, half)[3], 255) << name;
        EXPECT_LT(bg.at(0, bg.height - 1)[3], 255) << name;
    }
}

// Each panel is 9 by 9: three pixel margins around a three pixel middle.
TEST(Artwork, PanelsTileCleanlyAsNinePartSources)
{
    // Margins of 3 pixels: the middle is one colour and each edge is the same
    // all along, so tiling shows no seams.
    for (const char* name : {"panel.png", "panel_first.png", "panel_top.png"}) {
        const rgba_image p = embedded(name);
        ASSERT_EQ(p.width, 9) << name;
        // For every row i, columns 3..5 must equal column 3; for every column i, rows 3..5 must
        // equal row 3. Together these make the middle band uniform along both axes.
        for (int i = 0; i < 9; ++i)
            for (int j = 3; j < 6; ++j) {
                // The reference column or row: the first one of the middle band.
                const int k = 3;
                EXPECT_EQ(p.region(j, i, 1, 1), p.region(k, i, 1, 1)) << name << ": row " << i << " along the edge";
                EXPECT_EQ(p.region(i, j, 1, 1), p.region(i, k, 1, 1)) << name << ": column " << i;
            }
        // The centre pixel must be opaque, so the filled middle is not transparent.
        EXPECT_EQ(p.at(4, 4)[3], 255) << name;
    }
}

TEST(Artwork, MenuFieldsAreUniformWhereTheThemeMenuStretchesThem)
{
    // The theme menu keeps a quarter at each end (46 units, 92 pixels) and
    // repeats the column between; the preset menu's arrow lies in the right cap.
    for (const char* name : {"preset_menu.png", "preset_menu_clicked.png"}) {
        const rgba_image m = embedded(name);
        // With cap 92 the repeated columns are 92..277; the last 92 columns (278..369) stay free
        // for the arrow.
        ASSERT_EQ(m.width, 370) << name;
        const int cap = 92;
        // Every column between the caps must equal column 92 from top to bottom. ASSERT stops at
        // the first bad column, so a bad image gives one message, not hundreds.
        for (int x = cap; x < m.width - cap; ++x)
            ASSERT_EQ(m.region(x, 0, 1, m.height), m.region(cap, 0, 1, m.height)) << name << ": column " << x;
    }
    // Both images must pass the column check and still differ somewhere.
    EXPECT_NE(embedded("preset_menu.png").pixels, embedded("preset_menu_clicked.png").pixels);
}

TEST(Artwork, ThemeUnavailableWheelsDifferOnlyByTheirText)
{
    // Both language versions are 678 pixels square, checked below by width only.
    const rgba_image en = embedded("theme_not_available.png");
    const rgba_image de = embedded("theme_nicht_verfuegbar.png");
    ASSERT_EQ(en.width, 678);
    ASSERT_EQ(de.width, 678);
    EXPECT_NE(en.pixels, de.pixels);
    // Same wheel: the rim band and the corners agree.
    EXPECT_EQ(en.region(0, 0, 678, 150), de.region(0, 0, 678, 150));
    // Top-left corner transparent and centre (339, 339) opaque: a round wheel on a clear square.
    EXPECT_EQ(en.at(0, 0)[3], 0);
    EXPECT_EQ(en.at(339, 339)[3], 255);
}

// Little-endian readers for the icon file.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at(at + i);
    return v;
}

TEST(Artwork, WindowIconFileHoldsTheFiveImages)
{
    // The icon file is read from the artwork folder on disk, not from the embedded resources.
    const auto ico = file_bytes(fs::path(HUEDIAL_ARTWORK_DIR) / "vx_icon.ico");
    ASSERT_GE(ico.size(), 6u);
    // The ICO header: reserved 0, type 1 (icon), then the image count.
    EXPECT_EQ(le(ico, 0, 2), 0u);
    EXPECT_EQ(le(ico, 2, 2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(le(ico, 4, 2), 5u);
    const int sizes[] = {16, 32, 48, 64, 256};
    for (int i = 0; i < 5; ++i) {
        // Directory entries are 16 bytes each, starting right after the 6-byte header.
        const std::size_t entry = 6 + 16 * i;
        const int n = sizes[i];
        // A width or height byte of 0 means 256 pixels, since 256 does not fit in one byte.
        EXPECT_EQ(ico.at(entry), n == 256 ? 0 : n);
        EXPECT_EQ(ico.at(entry + 1), n == 256 ? 0 : n);
        EXPECT_EQ(le(ico, entry + 4, 2), 1u);
        EXPECT_EQ(le(ico, entry + 6, 2), 32u) << "32-bit images";
        // Bytes 8 and 12 of the entry give the image data's size and its offset in the file. The
        // range is checked before the slice is taken.
        const std::size_t size = le(ico, entry + 8, 4), offset = le(ico, entry + 12, 4);
        ASSERT_LE(offset + size, ico.size());
        const std::vector<std::uint8_t> body(ico.begin() + offset, ico.begin() + offset + size);
        const rgba_image png = embedded("vx_icon_" + std::to_string(n) + ".png");
        // The 256-pixel image is stored as a PNG and must decode to the same pixels as the
        // embedded resource.
        if (n == 256) {
            EXPECT_EQ(decode_png(body).pixels, png.pixels);
            continue;
        }
        // Bottom-up BGRA rows under a 40-byte header, twice the height for the mask.
        ASSERT_EQ(le(body, 0, 4), 40u);
        EXPECT_EQ(le(body, 4, 4), static_cast<std::uint32_t>(n));
        EXPECT_EQ(le(body, 8, 4), static_cast<std::uint32_t>(2 * n));
        EXPECT_EQ(le(body, 14, 2), 32u);
        // Mask rows hold 1 bit per pixel, padded to 4-byte words: n = 16 gives 4 bytes, n = 48
        // gives 8 bytes. For n = 16 the body is 40 + 16*16*4 + 4*16 = 1128 bytes.
        const std::size_t mask_row = ((n + 31) / 32) * 4;
        ASSERT_EQ(body.size(), 40 + static_cast<std::size_t>(n) * n * 4 + mask_row * n);
        int worst = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Rows are stored bottom up, so image row y is stored as row n-1-y.
                const std::uint8_t* bgra = &body[40 + (static_cast<std::size_t>(n - 1 - y) * n + x) * 4];
                const std::uint8_t* rgba = png.at(x, y);
                // Alpha must match exactly.
                EXPECT_EQ(bgra[3], rgba[3]);
                if (rgba[3] > 0)
                    for (int k = 0; k < 3; ++k)
                        worst = std::max(worst, std::abs(int(bgra[2 - k]) - int(rgba[k])));
                // The mask bit for column x is in byte x/8, most significant bit first, and must
                // be set exactly where the PNG is fully transparent.
                const bool masked = body[40 + n * n * 4 + (n - 1 - y) * mask_row + x / 8] & (0x80 >> (x % 8));
                EXPECT_EQ(masked, rgba[3] == 0) << "mask at " << x << "," << y;
            }
        EXPECT_LE(worst, 1) << n << " pixels: the bitmap and the PNG show the same colours";
    }
}

TEST(Artwork, GeneratorMakesTheSameBytesAgainAndChecksTheBuildsList)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(HUEDIAL_ARTWORK_DIR))
        names.insert(entry.path().filename().string());
    // The artwork folder holds every image in the table plus the one .ico file, and nothing else.
    ASSERT_EQ(names.size(), std::size(image_sizes) + 1) << "every image and vx_icon.ico";

    huedial_test::temp_folder out("huedial-artwork");
    // Runs the generator with an output folder and the folder's own file list. Exit 0 and
    // byte-identical files mean the generator reproduces the checked-in artwork exactly.
    std::string command = std::string(HUEDIAL_MAKE_ARTWORK) + " " + out.str();
    for (const auto& n : names)
        command += " " + n;
    ASSERT_EQ(run(command), 0);
    for (const auto& n : names)
        EXPECT_EQ(file_bytes(out / n), file_bytes(fs::path(HUEDIAL_ARTWORK_DIR) / n)) << n;

    huedial_test::temp_folder other("huedial-artwork");
    // Given only two of the names, the generator must exit with 2 and write nothing to its output
    // folder. Stderr is discarded to keep the test log quiet.
    EXPECT_EQ(run(std::string(HUEDIAL_MAKE_ARTWORK) + " " + other.str() + " button.png vx_icon.ico 2>/dev/null"), 2)
        << "a list that misses images is refused";
    EXPECT_TRUE(fs::is_empty(other.path()));
}

TEST(Artwork, GeneratorRefusesToDrawWithoutItsFont)
{
    // A fontconfig that knows no fonts: a fallback face would change the
    // images silently, so the generator stops and writes nothing.
    huedial_test::temp_folder fonts("huedial-fonts");
    {
        // The fontconfig file sets only a cache folder and lists no font folders. The inner scope
        // closes the stream, so the file is flushed before the command runs.
        std::ofstream conf(fonts / "fonts.conf");
        conf << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << fonts.str() << "/cache</cachedir></fontconfig>\n";
    }
    huedial_test::temp_folder out("huedial-artwork");
    // FONTCONFIG_FILE applies only to this one command line, so the test's own environment is
    // untouched.
    std::string command = "FONTCONFIG_FILE=" + (fonts / "fonts.conf").string() + " " + HUEDIAL_MAKE_ARTWORK + " " +
                          out.str();
    for (const auto& entry : fs::directory_iterator(HUEDIAL_ARTWORK_DIR))
        command += " " + entry.path().filename().string();
    command += " 2>" + (fonts / "stderr.txt").string();
    // Exit 1, a message naming the missing font, and an empty output folder.
    EXPECT_EQ(run(command), 1);
    const auto message = file_bytes(fonts / "stderr.txt");
    EXPECT_NE(std::string(message.begin(), message.end()).find("Liberation Sans"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(out.path()));
}

TEST(Artwork, ContactSheetIsOnePng)
{
    huedial_test::temp_folder out("huedial-artwork");
    const fs::path sheet = out / "sheet.png";
    // The contact sheet is written to one file. If decoding fails, width and height are 0, which
    // fails both size checks.
    ASSERT_EQ(run(std::string(HUEDIAL_MAKE_ARTWORK) + " --contact-sheet " + sheet.string() + " >/dev/null"), 0);
    const rgba_image image = decode_png(file_bytes(sheet));
    EXPECT_GT(image.width, 1000);
    EXPECT_GT(image.height, 1000);
}

} // namespace
