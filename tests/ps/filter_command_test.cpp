// huedial-filter as a user runs it: PNG in, PNG out, with and without a
// selection, beside the After Effects render command.
#include "ps_test_support.h"

#include "hosts/render/png_file.h"

#include <cstdlib>

using namespace pstest;

namespace {

// Runs the huedial-filter executable as a shell command and checks the PNGs it writes. The tests
// cover a whole-image run set against a run limited by a half mask, an 8-bit and a 16-bit match
// with the render command at the same settings, and a table of bad arguments. filter_command
// builds each command line, half_mask writes a mask PNG into the scratch folder, and compare sums
// up how two decoded images differ. Each file a test writes gets its own name in the scratch
// folder.
std::string filter_command(const std::string& arguments)
{
    // The filter runs with DISPLAY removed from its environment.
    return std::string("env -u DISPLAY ") + HUEDIAL_FILTER_PATH + " " + arguments;
}

// A grey mask: the left half unselected, the right half selected.
std::string half_mask(const std::string& name, std::uint32_t width, std::uint32_t height)
{
    aehost::rgba_image mask;
    mask.width = width;
    mask.height = height;
    // Four bytes per pixel, RGBA.
    mask.rgba8.resize(std::size_t(width) * height * 4);
    // Alpha is always 255, and RGB is 255 from column width / 2 onwards: for width 64, columns 32
    // to 63 are white; for width 8, columns 4 to 7.
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        for (int k = 0; k < 4; ++k)
            mask.rgba8[4 * i + std::size_t(k)] = (k == 3 || i % width >= width / 2) ? 255 : 0;
    // The path is returned even when the write fails, after the failed expectation is recorded.
    const std::string path = (scratch_dir() / name).string();
    std::string error;
    EXPECT_TRUE(aehost::write_png(path, mask, error)) << error;
    return path;
}

// largest is the biggest absolute delta between matching samples, count is how many samples differ
// at all.
struct difference {
    int largest = 0;
    std::size_t count = 0;
};

difference compare(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b)
{
    difference d;
    if (a.size() != b.size())
        return {1 << 20, a.size() + b.size()};
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int delta = std::abs(int(a[i]) - int(b[i]));
        d.largest = std::max(d.largest, delta);
        d.count += delta != 0;
    }
    return d;
}

} // namespace

TEST(FilterCommand, FiltersTheWholeImageOrOnlyTheSelection)
{
    const std::string input = test_png("command-in.png", 64, 48, 8);
    const std::string mask = half_mask("command-mask.png", 64, 48);
    const std::string whole = (scratch_dir() / "command-whole.png").string();
    const std::string part = (scratch_dir() / "command-part.png").string();
    command_result r = run_command(filter_command("--angle 40 --strength 100 " + input + " " + whole));
    ASSERT_EQ(r.status, 0) << r.output;
    r = run_command(filter_command("--angle 40 --strength 100 --mask " + mask + " " + input + " " + part));
    ASSERT_EQ(r.status, 0) << r.output;
    // Only the masked run has to say it has a selection.
    EXPECT_NE(r.output.find("with a selection"), std::string::npos) << r.output;

    const std::vector<std::uint16_t> in = png_pixels(input), all = png_pixels(whole), half = png_pixels(part);
    // 64 × 48 pixels at four samples each is 12288 samples.
    ASSERT_EQ(all.size(), 64u * 48u * 4u);
    ASSERT_EQ(half.size(), all.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // i / 4 is the pixel and % 64 its column: sample 130 is pixel 32, column 32, the first
        // white mask column.
        const bool selected = (i / 4) % 64 >= 32;
        // Selected samples must equal the whole-image run exactly, and unselected ones the
        // untouched input.
        ASSERT_EQ(half[i], selected ? all[i] : in[i]) << "sample " << i;
        changed += all[i] != in[i];
    }
    // Over a quarter of the samples must change in the whole run, or the equality above would also
    // pass for a filter that does nothing.
    EXPECT_GT(changed, in.size() / 4);
}

TEST(FilterCommand, GivesTheColoursOfTheAfterEffectsRender)
{
    const std::string input = test_png("compare-in.png", 96, 64, 16);
    for (const char* depth : {"8", "16"}) {
        const std::string ps = (scratch_dir() / (std::string("compare-ps-") + depth + ".png")).string();
        const std::string ae = (scratch_dir() / (std::string("compare-ae-") + depth + ".png")).string();
        // Both commands get the same settings string, so any difference comes from the two hosts.
        const std::string settings = std::string("--depth ") + depth + " --angle 120 --strength 80 --hue 150 --chroma 90 ";
        command_result r = run_command(filter_command(settings + input + " " + ps));
        ASSERT_EQ(r.status, 0) << r.output;
        r = run_command(std::string(HUEDIAL_RENDER_PATH) + " " + settings + input + " " + ae);
        ASSERT_EQ(r.status, 0) << r.output;
        const difference d = compare(png_pixels(ps), png_pixels(ae));
        if (std::string(depth) == "8") {
            // Same floats in, the same rounding out; only the selection blend,
            // (o - s) × 1 + s, may move a value by its last bit.
            EXPECT_LE(d.largest, 1);
            // 96 × 64 × 4 / 200 is 122 in integer division, so at most 122 samples may be off by
            // one.
            EXPECT_LE(d.count, 96u * 64u * 4u / 200u);
        } else {
            // Photoshop's 16-bit samples run to 32768 and read half a sample
            // lower than After Effects' (v - 0.5 against v, of 32767.5 and 32767).
            EXPECT_LE(d.largest, 8) << "in 1/65535";
        }
    }
}

TEST(FilterCommand, BadFilesAndOptionsEndWithAClearErrorAndLeaveTheOutputAlone)
{
    const std::string input = test_png("errors-in.png", 16, 16, 8);
    const std::string mask = half_mask("errors-mask.png", 8, 8);
    const std::string out = (scratch_dir() / "errors-out.png").string();
    // The output is filled with "keep me" beforehand, so any error run that writes or truncates it
    // is caught.
    std::FILE* f = std::fopen(out.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("keep me", f);
    std::fclose(f);
    struct error_case {
        std::string arguments;
        int status;
        const char* message;
    };
    // Option and usage errors end with status 2, and unreadable or mismatched files with status 1.
    const error_case cases[] = {
        {"--angle 400 " + input + " " + out, 2, "--angle takes a number from 0 to 360"},
        {"--strength 1e999 " + input + " " + out, 2, "--strength"},
        {"--depth 12 " + input + " " + out, 2, "--depth takes 8 or 16"},
        {"--sparkle " + input + " " + out, 2, "unknown option --sparkle (huedial-filter --help lists the options)"},
        {input, 2, "needs an output PNG after the input"},
        {(scratch_dir() / "missing.png").string() + " " + out, 1, "missing.png"},
        {"--mask " + mask + " " + input + " " + out, 1, "the mask is 8x8, the image 16x16"},
        {"--module " + (scratch_dir() / "none.8bf").string() + " " + input + " " + out, 1, "none.8bf"},
    };
    for (const error_case& c : cases) {
        command_result r = run_command(filter_command(c.arguments));
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
        std::FILE* kept = std::fopen(out.c_str(), "r");
        // The buffer is bigger than the seven bytes, so fread reports the real length if the file
        // grew or shrank.
        char text[16] = {};
        ASSERT_NE(kept, nullptr);
        // Seven bytes is the length of "keep me", so the file must still have its original length
        // after each case.
        EXPECT_EQ(std::fread(text, 1, sizeof text, kept), 7u) << c.arguments;
        std::fclose(kept);
    }
}
