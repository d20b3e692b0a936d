// .cube and .3dl readers and writers.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "store/lut_files.h"
#include "store/lut_text.h"
#include "store_test_support.h"

namespace vx1 {
namespace {

using test::read_file;
using test::read_lines;
using test::temp_folder;
using test::write_file;

// Wraps the text in a string stream and calls the stream overload. `success` defaults to null for
// callers that only look at the table or the exception. The `(const std::string&, bool*)`
// signature also lets the failure cases below hold this function as a `stream_reader`.
lut_data read_cube_text(const std::string& text, bool* success = nullptr)
{
    std::istringstream in(text);
    return read_cube_lut(in, success);
}

// The .3dl twin of `read_cube_text`, with the same defaults and the same signature so that both
// readers fit the same failure table.
lut_data read_3dl_text(const std::string& text, bool* success = nullptr)
{
    std::istringstream in(text);
    return read_3dl_lut(in, success);
}

using line_maker = std::function<std::string(unsigned, unsigned, unsigned)>;

// edge³ data lines "R G B" from a function of the indices (r, g, b); .cube
// files run the red index fastest, .3dl files the blue index.
std::string data_lines(unsigned edge, bool red_fastest, const line_maker& line)
{
    // The outer loop holds the slow index and the inner loop the fast one. With edge 2 and red
    // fastest, the lines come out for (0,0,0), (1,0,0), (0,1,0), (1,1,0), (0,0,1) and so on, each
    // followed by a line break, edge³ lines in all.
    std::string text;
    for (unsigned slow = 0; slow < edge; ++slow)
        for (unsigned g = 0; g < edge; ++g)
            for (unsigned fast = 0; fast < edge; ++fast)
                text += (red_fastest ? line(fast, g, slow) : line(slow, g, fast)) + "\n";
    return text;
}

// Red runs fastest, the order the .cube reader expects.
std::string cube_data(unsigned edge, const line_maker& line)
{
    return data_lines(edge, true, line);
}

// Blue runs fastest, the order the .3dl reader expects.
std::string threedl_data(unsigned edge, const line_maker& line)
{
    return data_lines(edge, false, line);
}

std::string cube_identity_data(unsigned edge)
{
    return cube_data(edge, [edge](unsigned r, unsigned g, unsigned b) {
        // Each component is index ÷ (edge − 1): edge 2 gives only 0 and 1, edge 8 gives steps of
        // 1/7. The values are formatted with fmt's default float format.
        const float top = static_cast<float>(edge - 1);
        return fmt::format("{} {} {}", r / top, g / top, b / top);
    });
}

// A table whose channels are not separable, so that cell order mistakes show.
lut_data test_table(std::uint64_t edge)
{
    // Cells are stored with blue fastest, at (r·edge + g)·edge + b, which is the same index
    // `get_cell` is expected to read.
    lut_data table(edge);
    const float top = static_cast<float>(edge - 1);
    for (std::uint64_t r = 0; r < edge; ++r)
        for (std::uint64_t g = 0; g < edge; ++g)
            for (std::uint64_t b = 0; b < edge; ++b) {
                const float fr = r / top, fg = g / top, fb = b / top;
                // The initializer order is {a, r, g, b}. Red is fr², green mixes the g and b
                // indices, and blue mixes b and r. A reader or writer that swaps two axes
                // therefore yields different numbers.
                table.points[(r * edge + g) * edge + b] = {1.0f, fr * fr, 0.5f * fg + 0.25f * fb,
                                                           std::sqrt(fb) * 0.75f + 0.2f * fr};
            }
    return table;
}

// The expected type is caught first and its `what()` text is compared. Any other std::exception is
// reported as the wrong kind. An action that returns normally is a failure too. A throw not
// derived from std::exception passes through and fails the test in gtest's own handler.
template <typename Exception>
void expect_throw_text(const std::function<void()>& action, const std::string& text)
{
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << text;
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), text);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what() << ", expected: " << text;
    }
}

// ---------------------------------------------------------------- .cube reader

TEST(CubeReader, HeaderKeywordsInAnyCaseAndRedFastestOrder)
{
    // Before the data come a comment, a TITLE, a lower-case size keyword and a blank line. The
    // data lines use distinct values per axis, so a wrong axis order changes what `get_cell`
    // reports.
    const std::string text = "# comment\n"
                             "TITLE \"warm\"\n"
                             "lut_3d_size 2\n"
                             "\n"
                             "0.1 0.2 0.3\n"   // (0,0,0)
                             "0.9 0.2 0.3\n"   // (1,0,0)
                             "0.1 0.8 0.3\n"   // (0,1,0)
                             "0.9 0.8 0.3\n"   // (1,1,0)
                             "0.1 0.2 0.7\n"   // (0,0,1)
                             "0.9 0.2 0.7\n"   // (1,0,1)
                             "0.1 0.8 0.7\n"   // (0,1,1)
                             "0.9 0.8 0.7\n";  // (1,1,1)
    bool success = false;
    const lut_data table = read_cube_text(text, &success);
    ASSERT_TRUE(success);
    ASSERT_EQ(table.edge_length, 2u);
    // TITLE is read past, but its text does not end up in the table's name.
    EXPECT_TRUE(table.name.empty());
    for (unsigned r = 0; r < 2; ++r)
        for (unsigned g = 0; g < 2; ++g)
            for (unsigned b = 0; b < 2; ++b) {
                const tColorARGB& c = table.get_cell(r, g, b);
                EXPECT_EQ(c.a, 1.0f);
                EXPECT_FLOAT_EQ(c.r, r ? 0.9f : 0.1f);
                EXPECT_FLOAT_EQ(c.g, g ? 0.8f : 0.2f);
                EXPECT_FLOAT_EQ(c.b, b ? 0.7f : 0.3f);
            }
}

TEST(CubeReader, DomainMax1023DividesBy1024)
{
    // Worked: the domain maximum 1023 means a division by 1024, so 1023 → 1023/1024, 512 → 0.5 and
    // 256 → 0.25. The lambda scales each index by a different factor so the three channels differ.
    const std::string text = "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1023 1023 1023\nLUT_3D_SIZE 2\n" +
                             cube_data(2, [](unsigned r, unsigned g, unsigned b) {
                                 return fmt::format("{} {} {}", r * 1023, g * 512, b * 256);
                             });
    const lut_data table = read_cube_text(text);
    EXPECT_EQ(table.get_cell(1, 1, 1).r, 1023.0f / 1024.0f);
    EXPECT_EQ(table.get_cell(1, 1, 1).g, 512.0f / 1024.0f);
    EXPECT_EQ(table.get_cell(1, 1, 1).b, 256.0f / 1024.0f);
    EXPECT_EQ(table.get_cell(0, 0, 0).r, 0.0f);
}

// Each component becomes (value − minimum) ÷ scale, clamped to the domain
// itself; a span above 1 counts one step more. Every cell here holds the
// same line.
TEST(CubeReader, DomainsWithANonZeroMinimum)
{
    // Each case gives a DOMAIN header, one data line used for all eight cells, and the exact cell
    // expected in {a, r, g, b} order. Worked for the per-component case: red (0.4 − 0.25) ÷ 0.75 =
    // 0.2 rises to 0.25, green (1 + 1) ÷ 3 = 2/3, and blue 1023 ÷ 1024.
    struct {
        const char* header;
        const char* line;
        tColorARGB want;
    } const cases[] = {
        // Span 0.5: the scale is the span; results below the minimum rise to it.
        {"DOMAIN_MIN 0.5 0.5 0.5\nDOMAIN_MAX 1 1 1\n", "0.75 1 0.6", {1.0f, 0.5f, 1.0f, 0.5f}},
        // Span 2: scale 3.
        {"DOMAIN_MIN -1 -1 -1\nDOMAIN_MAX 1 1 1\n", "0.5 -1 1", {1.0f, 0.5f, 0.0f, 2.0f / 3.0f}},
        // Each component has its own domain.
        {"DOMAIN_MIN 0.25 -1 0\nDOMAIN_MAX 1 1 1023\n", "0.4 1 1023",
         {1.0f, 0.25f, 2.0f / 3.0f, 1023.0f / 1024.0f}},
        {"DOMAIN_MIN 0.25 -1 0\nDOMAIN_MAX 1 1 1023\n", "0.625 -1 512", {1.0f, 0.375f / 0.75f, 0.0f, 0.5f}},
        // Video range: every result lies below 16 and is raised to it.
        {"DOMAIN_MIN 16 16 16\nDOMAIN_MAX 235 235 235\n", "126 235 16", {1.0f, 16.0f, 16.0f, 16.0f}},
    };
    // The trace carries the header and the line, so a failing assertion names the case it came
    // from.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header) + c.line);
        bool success = false;
        const lut_data table = read_cube_text(std::string(c.header) + "LUT_3D_SIZE 2\n" +
                                                  cube_data(2, [&](unsigned, unsigned, unsigned) {
                                                      return std::string(c.line);
                                                  }),
                                              &success);
        // The comparison is exact on the whole cell, alpha included, and the streamed components
        // show which channel missed.
        ASSERT_TRUE(success);
        for (const tColorARGB& cell : table.points)
            ASSERT_EQ(cell, c.want) << cell.r << " " << cell.g << " " << cell.b;
    }
}

TEST(CubeReader, DefaultDomainClampsToZeroAndOne)
{
    // No DOMAIN lines: 1.5 is lowered to 1 and −0.25 raised to 0, while 0.5 passes unchanged.
    const std::string text = "LUT_3D_SIZE 2\n" + cube_data(2, [](unsigned, unsigned, unsigned) {
        return std::string("1.5 -0.25 0.5");
    });
    const lut_data table = read_cube_text(text);
    for (const tColorARGB& c : table.points) {
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 0.0f);
        EXPECT_EQ(c.b, 0.5f);
    }
}

TEST(CubeReader, OneDimensionalSizeKeywordSetsTheEdge)
{
    // The 1D size keyword is taken as the edge of a cube, so 8 needs 8³ = 512 data lines.
    const lut_data table = read_cube_text("LUT_1D_SIZE 8\n" + cube_identity_data(8));
    EXPECT_EQ(table.edge_length, 8u);
    EXPECT_EQ(table.points.size(), 512u);
    // 511 lines are not enough.
    std::string short_text = "LUT_1D_SIZE 8\n" + cube_identity_data(8);
    // Searching back from the second-to-last character skips the final line break and finds the
    // one before it. Erasing after that break drops exactly the last data line, leaving 511.
    short_text.erase(short_text.rfind('\n', short_text.size() - 2) + 1);
    EXPECT_THROW(read_cube_text(short_text), std::logic_error);
}

TEST(CubeReader, BlankLinesShortCommentsAndTabLinesInsideTheDataAreSkipped)
{
    std::string data = cube_identity_data(2);
    // This is the offset where the third data line starts, the one for cell (0,1,0).
    const std::size_t third_line = data.find('\n', data.find('\n') + 1) + 1;
    // A blank line, a short comment, a tab-separated triple and a whitespace-only line go in. If
    // the tab line were taken as data, (0,1,0) would read 0.5 0.5 0.5 and every later cell would
    // shift by one, moving (1,1,1).
    data.insert(third_line, "\n# note\n0.5\t0.5\t0.5\n   \n");
    const lut_data table = read_cube_text("LUT_3D_SIZE 2\n" + data);
    EXPECT_EQ(table.get_cell(1, 1, 1), (tColorARGB{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(table.get_cell(0, 1, 0), (tColorARGB{1.0f, 0.0f, 1.0f, 0.0f}));
}

TEST(CubeReader, WindowsLineBreaksAndAMissingFinalLineBreakAreRead)
{
    // The TITLE line already ends in "\r\n", so after the conversion below it ends in "\r\r\n";
    // only the header sees that.
    std::string text = "TITLE \"x\"\r\nLUT_3D_SIZE 2\r\n" + cube_identity_data(2);
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // This removes the last "\r\n", so the final data line has no line break at all.
    crlf.erase(crlf.size() - 2);
    bool success = false;
    const lut_data table = read_cube_text(crlf, &success);
    EXPECT_TRUE(success);
    EXPECT_EQ(table.get_cell(1, 1, 1), (tColorARGB{1.0f, 1.0f, 1.0f, 1.0f}));
}

using stream_reader = lut_data (*)(const std::string&, bool*);

// `what` becomes the test's name and `type` picks the exception class that must be thrown.
// `message` is compared with `what()` exactly.
struct reader_failure_case {
    const char* what;
    stream_reader reader;
    std::string text;
    enum kind { logic, invalid_argument, out_of_range } type;
    std::string message;
};

const std::string cube_less = "ERROR while loading CUBE LUT: Less values than dimension^3 are not supported.";

class LutReaderFailure : public testing::TestWithParam<reader_failure_case> {};

// `success` starts false and must still be false after the throw, so a reader may not report
// success before failing.
TEST_P(LutReaderFailure, RaisesTheFormatsException)
{
    // Each case's reader is called with its own text; the shared test body serves both formats.
    const reader_failure_case& c = GetParam();
    bool success = false;
    const auto read = [&] { c.reader(c.text, &success); };
    switch (c.type) {
    case reader_failure_case::logic:
        expect_throw_text<std::logic_error>(read, c.message);
        break;
    case reader_failure_case::invalid_argument:
        expect_throw_text<std::invalid_argument>(read, c.message);
        break;
    case reader_failure_case::out_of_range:
        expect_throw_text<std::out_of_range>(read, c.message);
        break;
    }
    EXPECT_FALSE(success);
}

// gtest accepts only letters, digits and underscores in parameter names, so each other character
// becomes '_'; "size 0" turns into "size_0".
std::string case_name(const testing::TestParamInfo<reader_failure_case>& info)
{
    std::string name;
    for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Accepted edges run from 2 to 256, as the messages for 0, 1, 257 and 100000 state. Short files, a
// header alone and an empty file all give the same shortage message. Malformed numbers surface the
// messages of the standard conversions such as stof and stoul.
INSTANTIATE_TEST_SUITE_P(
    Cube, LutReaderFailure,
    testing::Values(
        reader_failure_case{"empty file", &read_cube_text, "", reader_failure_case::logic, cube_less},
        reader_failure_case{"header only", &read_cube_text, "TITLE \"x\"\nLUT_3D_SIZE 2\n", reader_failure_case::logic, cube_less},
        reader_failure_case{"too few lines", &read_cube_text, "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n", reader_failure_case::logic, cube_less},
        reader_failure_case{"two spaces between numbers", &read_cube_text, "LUT_3D_SIZE 2\n0  0 0\n",
                            reader_failure_case::invalid_argument, "invalid stof argument"},
        reader_failure_case{"keyword line of three words in the data", &read_cube_text,
                            "LUT_3D_SIZE 2\n0 0 0\nTITLE a b\n", reader_failure_case::invalid_argument,
                            "invalid stof argument"},
        reader_failure_case{"number beyond float", &read_cube_text, "LUT_3D_SIZE 2\n1e999 0 0\n", reader_failure_case::out_of_range,
                            "stof argument out of range"},
        reader_failure_case{"size keyword without value", &read_cube_text, "LUT_3D_SIZE\n", reader_failure_case::out_of_range,
                            "invalid vector subscript"},
        reader_failure_case{"domain with two values", &read_cube_text, "DOMAIN_MAX 1 1\n", reader_failure_case::out_of_range,
                            "invalid vector subscript"},
        reader_failure_case{"size not a number", &read_cube_text, "LUT_3D_SIZE big\n", reader_failure_case::invalid_argument,
                            "invalid stoul argument"},
        reader_failure_case{"size beyond unsigned long", &read_cube_text, "LUT_3D_SIZE 99999999999999999999999\n",
                            reader_failure_case::out_of_range, "stoul argument out of range"},
        reader_failure_case{"domain not a number", &read_cube_text, "DOMAIN_MIN a 0 0\n", reader_failure_case::invalid_argument,
                            "invalid stof argument"},
        reader_failure_case{"size 0", &read_cube_text, "LUT_3D_SIZE 0\n0 0 0\n", reader_failure_case::logic,
                            "ERROR while loading CUBE LUT: Edge length 0 is not supported (2 to 256 points per axis)."},
        reader_failure_case{"size 1", &read_cube_text, "LUT_3D_SIZE 1\n0 0 0\n", reader_failure_case::logic,
                            "ERROR while loading CUBE LUT: Edge length 1 is not supported (2 to 256 points per axis)."},
        reader_failure_case{"size 257", &read_cube_text, "LUT_3D_SIZE 257\n0 0 0\n", reader_failure_case::logic,
                            "ERROR while loading CUBE LUT: Edge length 257 is not supported (2 to 256 points per axis)."},
        reader_failure_case{"size 100000", &read_cube_text, "LUT_3D_SIZE 100000\n0 0 0\n", reader_failure_case::logic,
                            "ERROR while loading CUBE LUT: Edge length 100000 is not supported (2 to 256 points per "
                            "axis)."}),
    case_name);

// ---------------------------------------------------------------- .3dl reader

TEST(ThreeDlReader, RampGivesEdgeAndBlueRunsFastest)
{
    // "0 1023" is the first line made only of numbers, so it is the ramp. Its two points set the
    // edge to 2, and its maximum 1023 sets the divisor to 1024. "Mesh 4 10" is not taken as the
    // ramp.
    std::string text = "3DMESH\nMesh 4 10\n# comment\n0 1023\n\n";
    text += threedl_data(2, [](unsigned r, unsigned g, unsigned b) {
        // Worked: cell (1,0,1) reads "1010 20 280", and red becomes 1010 ÷ 1024.
        return fmt::format("{} {} {}", r * 1000 + 10, g * 500 + 20, b * 250 + 30);
    });
    bool success = false;
    const lut_data table = read_3dl_text(text, &success);
    ASSERT_TRUE(success);
    ASSERT_EQ(table.edge_length, 2u);
    for (unsigned r = 0; r < 2; ++r)
        for (unsigned g = 0; g < 2; ++g)
            for (unsigned b = 0; b < 2; ++b) {
                const tColorARGB& c = table.get_cell(r, g, b);
                EXPECT_EQ(c.a, 1.0f);
                EXPECT_EQ(c.r, (r * 1000 + 10) / 1024.0f);
                EXPECT_EQ(c.g, (g * 500 + 20) / 1024.0f);
                EXPECT_EQ(c.b, (b * 250 + 30) / 1024.0f);
            }
}

// The data's bit depth widens the ramp's range.
TEST(ThreeDlReader, ScaleFollowsTheLargestValue)
{
    // The divisor is the smallest power of two at or above the largest data value, but never below
    // 1024. 1025 gives 2048, 4000 gives 4096, and even 1 keeps 1024.
    struct scale_case {
        int largest;
        float divisor;
    } cases[] = {{1023, 1024.0f}, {1024, 1024.0f}, {1025, 2048.0f}, {4000, 4096.0f}, {4095, 4096.0f}, {65535, 65536.0f}, {1, 1024.0f}};
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.largest);
        // Only red in cell (1,*,*) carries the largest value. Blue is 1 everywhere, so dividing
        // blue shows the same scale applies across channels.
        const std::string text = "0 1023\n" + threedl_data(2, [&](unsigned r, unsigned, unsigned) {
            return fmt::format("{} 0 1", r ? c.largest : 0);
        });
        const lut_data table = read_3dl_text(text);
        EXPECT_EQ(table.get_cell(1, 0, 0).r, static_cast<float>(c.largest) / c.divisor);
        EXPECT_EQ(table.get_cell(1, 0, 0).b, 1.0f / c.divisor);
    }
}

// Each component becomes value ÷ scale − minimum (the minimum taken off after
// the division), clamped to the ramp's range; scale = maximum − minimum + 1.
TEST(ThreeDlReader, RampsWithANegativeOrPositiveMinimum)
{
    // `ramp` is the first line, `line` fills all eight cells and `want` is the exact {a, r, g, b}
    // result.
    struct {
        const char* ramp;
        const char* line;
        tColorARGB want;
    } const cases[] = {
        // Scale 1 + 2 + 1 = 4: −12 → −1, −6 → 0.5, 1 → 2.25 lowered to 1.
        {"-2 1", "-12 -6 1", {1.0f, -1.0f, 0.5f, 1.0f}},
        // Scale 1.75: 1 → 1/1.75 − 0.25; 0.7 and 0 fall below 0.25 and rise to it.
        {"0.25 1", "1 0.7 0", {1.0f, 1.0f / 1.75f - 0.25f, 0.25f, 0.25f}},
        // The data's bit depth widens the maximum to 15 (scale 15): every
        // result lies below the minimum 1.
        {"1 3", "6 10 14", {1.0f, 1.0f, 1.0f, 1.0f}},
        // A negative minimum with 10-bit data: scale 1088, 544 → 0.5 + 64,
        // 816 → 0.75 + 64.
        {"-64 1023", "544 0 816", {1.0f, 64.5f, 64.0f, 64.75f}},
    };
    // Each case writes its ramp, then eight copies of its line in blue-fastest order.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ramp) + " / " + c.line);
        bool success = false;
        const lut_data table = read_3dl_text(std::string(c.ramp) + "\n" +
                                                 threedl_data(2, [&](unsigned, unsigned, unsigned) {
                                                     return std::string(c.line);
                                                 }),
                                             &success);
        ASSERT_TRUE(success);
        for (const tColorARGB& cell : table.points)
            ASSERT_EQ(cell, c.want) << cell.r << " " << cell.g << " " << cell.b;
    }
}

TEST(ThreeDlReader, FirstNumericLineIsTheRamp)
{
    // Without a ramp, "0 0 0" becomes a ramp of three points (range 0..0).
    const std::string text = "0 0 0\n" + threedl_data(3, [](unsigned, unsigned, unsigned) {
        return std::string("0 0 0");
    });
    const lut_data table = read_3dl_text(text);
    EXPECT_EQ(table.edge_length, 3u);
}

TEST(ThreeDlReader, ExtraTokensAreIgnoredAndShortLinesSkipped)
{
    std::string text = "0 512 1023\n";
    text += threedl_data(3, [](unsigned r, unsigned g, unsigned b) {
        // Each cell line carries two extra tokens, followed by a one-number line and a comment.
        // All of those must be skipped without shifting the cells.
        return fmt::format("{} {} {} 77 more\n12\n#c 1 2 3", r * 100, g * 100, b * 100);
    });
    // The ramp "0 512 1023" has three points (edge 3) and maximum 1023 (divisor 1024). Cell
    // (2,1,0) therefore reads 200, 100 and 0 over 1024.
    const lut_data table = read_3dl_text(text);
    ASSERT_EQ(table.edge_length, 3u);
    EXPECT_EQ(table.get_cell(2, 1, 0).r, 200.0f / 1024.0f);
    EXPECT_EQ(table.get_cell(2, 1, 0).g, 100.0f / 1024.0f);
    EXPECT_EQ(table.get_cell(2, 1, 0).b, 0.0f);
}

TEST(ThreeDlReader, LastLineWithoutLineBreakIsTaken)
{
    std::string text = "0 1023\n" + threedl_data(2, [](unsigned, unsigned, unsigned) { return std::string("8 8 8"); });
    // Drops the final line break, so the eighth cell line ends the file.
    text.pop_back();
    bool success = false;
    read_3dl_text(text, &success);
    EXPECT_TRUE(success);
}

const std::string threedl_less = "ERROR while loading 3DL LUT: Less values than needed.";

// A one-number ramp means edge 1, and a 300-number ramp exceeds 256. Both are refused with the
// edge message rather than the shortage message.
INSTANTIATE_TEST_SUITE_P(
    ThreeDl, LutReaderFailure,
    testing::Values(
        reader_failure_case{"empty", &read_3dl_text, "", reader_failure_case::logic, threedl_less},
        reader_failure_case{"no numeric line", &read_3dl_text, "3DMESH\nMesh 4 10\n# only words\nabc\n", reader_failure_case::logic,
                            threedl_less},
        reader_failure_case{"too few cells", &read_3dl_text, "0 1023\n1 2 3\n4 5 6\n", reader_failure_case::logic, threedl_less},
        reader_failure_case{"letters in a cell", &read_3dl_text, "0 1023\n1 x 3\n", reader_failure_case::invalid_argument,
                            "invalid stof argument"},
        reader_failure_case{"ramp beyond float", &read_3dl_text, "0 1e999\n", reader_failure_case::out_of_range,
                            "stof argument out of range"},
        reader_failure_case{"single-number ramp", &read_3dl_text, "1023\n1 2 3\n", reader_failure_case::logic,
                            "ERROR while loading 3DL LUT: Edge length 1 is not supported (2 to 256 points per axis)."},
        reader_failure_case{"ramp of 300 points", &read_3dl_text, [] {
                                // The result is "0 1 2 … 299", 300 numbers on one line.
                                std::string ramp = "0";
                                for (int i = 1; i < 300; ++i)
                                    ramp += " " + std::to_string(i);
                                return ramp + "\n";
                            }(),
                            reader_failure_case::logic,
                            "ERROR while loading 3DL LUT: Edge length 300 is not supported (2 to 256 points per "
                            "axis)."}),
    case_name);

// ---------------------------------------------------------------- bad input

// Whatever the bytes, a reader returns a table or throws a standard exception.
TEST(LutReaders, SurviveArbitraryBytes)
{
    // The fixed seed makes every run draw the same 3000 inputs, so a failure can be repeated.
    std::mt19937 rng(20261214);
    const std::string alphabet = "0123456789 .-+eE\n\r\t#LUT_3D_SIZEDOMAIN_MAXminTITLE\"3DMESH\xEF\xBB\xBF\x00\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Every third round starts with a valid header, a cube size line on odd rounds and a .3dl
        // ramp on even ones, so the readers get past the header stage more often.
        if (round % 3 == 0)
            text = round % 2 ? "LUT_3D_SIZE 2\n" : "0 1023\n";
        // Lengths run from 0 to 399 characters.
        const int length = static_cast<int>(rng() % 400);
        for (int i = 0; i < length; ++i)
            text += round % 5 == 0 ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
        for (auto reader : {&read_cube_text, &read_3dl_text}) {
            try {
                bool success = false;
                // A returned table must come with success and exactly edge³ cells. Any
                // std::exception counts as a proper refusal, while anything else escapes and fails
                // the test.
                const lut_data table = reader(text, &success);
                EXPECT_TRUE(success);
                EXPECT_EQ(table.points.size(), table.edge_length * table.edge_length * table.edge_length);
            } catch (const std::exception&) {
            }
        }
    }
}

TEST(LutReaders, MissingFileGivesTheIdentityTableAndNoSuccess)
{
    temp_folder folder;
    // A FIFO with no writer behind it: the test only finishes if the readers do not wait on it.
    ASSERT_EQ(mkfifo((folder / "pipe.cube").c_str(), 0600), 0);
    for (auto reader : {static_cast<lut_data (*)(const std::string&, bool*)>(&read_cube_lut),
                        static_cast<lut_data (*)(const std::string&, bool*)>(&read_3dl_lut)}) {
        // These are a missing file, the folder itself, the FIFO, and a missing name holding bytes
        // that are not valid UTF-8.
        for (const std::string& path : {(folder / "missing.cube").string(), folder.str(), (folder / "pipe.cube").string(),
                                       (folder / "na\xff\xfeme.3dl").string()}) {
            bool success = false;
            const lut_data table = reader(path, &success);
            EXPECT_FALSE(success);
            ASSERT_EQ(table.edge_length, 17u);
            // The fallback is the 17-point identity: (16, 8, 0) → 16/16, 8/16, 0/16 = 1, 0.5, 0.
            EXPECT_EQ(table.get_cell(16, 8, 0), (tColorARGB{1.0f, 1.0f, 0.5f, 0.0f}));
            // A null `success` must be accepted on the failure path as well.
            reader(path, nullptr);
        }
    }
    // After all the reads the folder holds only the FIFO, so no reader created a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(LutReaders, FilesAboveTheSizeCapAreNotRead)
{
    temp_folder folder;
    // The data ends long before the cap; the rest (sparse zeros) is never read.
    const auto path = folder / "padded.cube";
    write_file(path, "LUT_3D_SIZE 2\n" + cube_identity_data(2));
    // At exactly `lut_file_size_limit` bytes the file is still read, so the limit includes its own
    // value.
    std::filesystem::resize_file(path, lut_file_size_limit);
    bool success = false;
    EXPECT_EQ(read_cube_lut(path.string(), &success).edge_length, 2u);
    EXPECT_TRUE(success);
    // One byte more gives the 17-point fallback and no success, even though the data at the start
    // are the same.
    std::filesystem::resize_file(path, lut_file_size_limit + 1);
    success = false;
    EXPECT_EQ(read_cube_lut(path.string(), &success).edge_length, 17u);
    EXPECT_FALSE(success);
}

TEST(LutReaders, ReadAFileWithANonUtf8Name)
{
    temp_folder folder;
    const std::string path = (folder / "t\xe4ne.cube").string();
    write_file(path, "LUT_3D_SIZE 2\n" + cube_identity_data(2));
    bool success = false;
    read_cube_lut(path, &success);
    EXPECT_TRUE(success);
}

// ---------------------------------------------------------------- writers

TEST(CubeWriter, RoundTripAtBothEdgesKeepsFourDecimals)
{
    temp_folder folder;
    // A 9-point source written at 17 and at 32 points is resampled by the writer. It is compared
    // against `sample_grid17` and `sample_grid32` of that source.
    const lut_data source = test_table(9);
    for (std::uint32_t edge : {17u, 32u}) {
        SCOPED_TRACE(edge);
        const std::string path = (folder / fmt::format("round{}.cube", edge)).string();
        ASSERT_TRUE(write_cube_lut(source, path, edge, "", ""));
        // The file has three header lines plus one line per cell.
        EXPECT_EQ(read_lines(path).size(), 3u + edge * edge * edge);
        bool success = false;
        const lut_data back = read_cube_lut(path, &success);
        ASSERT_TRUE(success);
        ASSERT_EQ(back.edge_length, edge);
        for (unsigned r = 0; r < edge; ++r)
            for (unsigned g = 0; g < edge; ++g)
                for (unsigned b = 0; b < edge; ++b) {
                    const tColorARGB expected = edge == 17 ? source.sample_grid17(r, g, b)
                                                           : source.sample_grid32(r, g, b);
                    const tColorARGB& got = back.get_cell(r, g, b);
                    // Four decimals round by at most 0.00005, and the rest of the tolerance covers
                    // float error.
                    ASSERT_NEAR(got.r, expected.r, 0.00006f);
                    ASSERT_NEAR(got.g, expected.g, 0.00006f);
                    ASSERT_NEAR(got.b, expected.b, 0.00006f);
                    ASSERT_EQ(got.a, 1.0f);
                }
    }
}

TEST(CubeWriter, HeaderAndNumberLayout)
{
    temp_folder folder;
    // A 2-point identity written at 17 points shows that the output follows the requested edge,
    // not the table's own edge.
    lut_data table(2);
    table.set_identity();
    const std::string path = (folder / "warm.look.cube").string();
    ASSERT_TRUE(write_cube_lut(table, path, 17, "", ""));
    const std::vector<std::string> lines = read_lines(path);
    // The file has three header lines and 17³ = 4913 data lines.
    ASSERT_EQ(lines.size(), 3u + 4913u);
    EXPECT_EQ(lines[0], "#Generated by: Vexmora");
    // The title is the file name with only its last extension removed: "warm.look.cube" →
    // "warm.look".
    EXPECT_EQ(lines[1], "TITLE \"warm.look\"");
    EXPECT_EQ(lines[2], "LUT_3D_SIZE 17");
    EXPECT_EQ(lines[3], "0.0000 0.0000 0.0000");
    // With the 17-point identity, the second line's red is 1/16 = 0.0625.
    EXPECT_EQ(lines[4], "0.0625 0.0000 0.0000");  // red runs fastest
    // 289 = 17², so skipping 8 full red–green planes lands on blue index 8, which is 8/16 = 0.5.
    EXPECT_EQ(lines[3 + 8 * 289], "0.0000 0.0000 0.5000");
    EXPECT_EQ(lines.back(), "1.0000 1.0000 1.0000");

    // The two extra strings are appended to the first line, the second after " - Author: ". A path
    // without an extension keeps its whole name as the title.
    ASSERT_TRUE(write_cube_lut(table, (folder / "plain").string(), 32, "Huedial", "Ann"));
    const std::vector<std::string> named = read_lines(folder / "plain");
    EXPECT_EQ(named[0], "#Generated by: Vexmora - Huedial - Author: Ann");
    EXPECT_EQ(named[1], "TITLE \"plain\"");
    EXPECT_EQ(named[2], "LUT_3D_SIZE 32");
}

TEST(CubeWriter, OtherEdgesAreRefusedBeforeTheFileIsTouched)
{
    temp_folder folder;
    lut_data table(2);
    table.set_identity();
    const auto path = folder / "x.cube";
    // Edge 33 must throw before anything is opened, so the file must not exist afterwards.
    expect_throw_text<std::logic_error>([&] { write_cube_lut(table, path.string(), 33, "", ""); },
                                        "ERROR while saving CUBE LUT: Edge length must be 17 or 32");
    EXPECT_FALSE(std::filesystem::exists(path));
    // An existing file must keep its bytes when edge 16 is refused.
    write_file(path, "keep");
    EXPECT_THROW(write_cube_lut(table, path.string(), 16, "", ""), std::logic_error);
    EXPECT_EQ(read_file(path), "keep");
}

TEST(LutWriters, UnopenablePathGivesFalse)
{
    temp_folder folder;
    lut_data table(2);
    table.set_identity();
    // The parent folders do not exist, so neither writer can open the path and both must return
    // false. The folder itself is not a writable file either.
    const std::string path = (folder / "no" / "such" / "dir.cube").string();
    EXPECT_FALSE(write_cube_lut(table, path, 17, "", ""));
    EXPECT_FALSE(write_3dl_lut(table, path, "", ""));
    EXPECT_FALSE(write_3dl_lut(table, folder.str(), "", ""));
}

TEST(ThreeDlWriter, LayoutAndIntegerValues)
{
    temp_folder folder;
    lut_data table(2);
    table.set_identity();
    const std::string path = (folder / "cool.3dl").string();
    ASSERT_TRUE(write_3dl_lut(table, path, "", ""));
    const std::vector<std::string> lines = read_lines(path);
    // 4919 lines: two comment lines, "3DMESH", "Mesh 4 10", the ramp and a blank line, then 4913
    // cells.
    ASSERT_EQ(lines.size(), 4919u);
    EXPECT_EQ(lines[0], "#Generated by: Vexmora");
    EXPECT_EQ(lines[1], "#Generated by Vexmora - Title: cool");
    EXPECT_EQ(lines[2], "3DMESH");
    EXPECT_EQ(lines[3], "Mesh 4 10");
    // The ramp has 17 points spaced 64 apart, with the last set to 1023 rather than 1024.
    EXPECT_EQ(lines[4], "0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "0 0 0");
    EXPECT_EQ(lines[7], "0 0 63");  // blue fastest; 1/16 × 1023 = 63.9 truncated
    // Red runs slowest here, so 8 planes in, red is 8/16 × 1023 = 511.5, truncated to 511.
    EXPECT_EQ(lines[6 + 8 * 289], "511 0 0");
    EXPECT_EQ(lines.back(), "1023 1023 1023");

    // Writing the same path again replaces the file, and the two strings also enter the second
    // comment line around the title.
    ASSERT_TRUE(write_3dl_lut(table, path, "Huedial", "Ann"));
    const std::vector<std::string> named = read_lines(path);
    EXPECT_EQ(named[0], "#Generated by: Vexmora - Huedial - Author: Ann");
    EXPECT_EQ(named[1], "#Generated by: Vexmora - Huedial - Title: cool - Author: Ann");
    EXPECT_EQ(named.size(), 4919u);
}

TEST(ThreeDlWriter, RoundTripReadsIntegersOver1024)
{
    temp_folder folder;
    // The source has 5 points; the writer resamples it to 17 points before writing integers.
    const lut_data source = test_table(5);
    const std::string path = (folder / "round.3dl").string();
    ASSERT_TRUE(write_3dl_lut(source, path, "", ""));
    bool success = false;
    const lut_data back = read_3dl_lut(path, &success);
    ASSERT_TRUE(success);
    ASSERT_EQ(back.edge_length, 17u);
    for (unsigned r = 0; r < 17; ++r)
        for (unsigned g = 0; g < 17; ++g)
            for (unsigned b = 0; b < 17; ++b) {
                const tColorARGB expected = source.sample_grid17(r, g, b);
                const tColorARGB& got = back.get_cell(r, g, b);
                // Each written value is truncated from v × 1023, and the reader divides by 1024
                // because the data's maximum is 1023.
                ASSERT_EQ(got.r, static_cast<float>(static_cast<int>(expected.r * 1023.0f)) / 1024.0f);
                ASSERT_EQ(got.g, static_cast<float>(static_cast<int>(expected.g * 1023.0f)) / 1024.0f);
                ASSERT_EQ(got.b, static_cast<float>(static_cast<int>(expected.b * 1023.0f)) / 1024.0f);
            }
    // At (16,16,16) red is 1, written as 1023 and read back as 1023/1024 ≈ 0.99902.
    EXPECT_NEAR(back.get_cell(16, 16, 16).r, 0.99902f, 0.00001f);
}

// The export's path comes from a save dialog: a FIFO there is refused at once
// (in a child, so that a wait shows as a failure), and stays a FIFO.
TEST(LutWriters, AFifoIsRefusedWithoutWaiting)
{
    temp_folder folder;
    lut_data table(2);
    table.set_identity();
    const auto fifo = folder / "out.cube";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writers run in a child process, so a writer stuck on the FIFO cannot hang the test run.
    const pid_t child = fork();
    if (child == 0) {
        // If either writer waits, SIGALRM ends the child after 10 seconds, and WIFEXITED below
        // turns false.
        alarm(10);
        // If the cube writer succeeds, the .3dl writer is not tried. The exit code is 0 only when
        // both return false.
        const bool written = write_cube_lut(table, fifo.string(), 17, "", "") || write_3dl_lut(table, fifo.string(), "", "");
        _exit(written ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The path must still be a FIFO, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(LutWriters, ReplaceAnExistingFile)
{
    temp_folder folder;
    lut_data table(2);
    table.set_identity();
    const auto path = folder / "old.cube";
    // 200 000 bytes is more than the new 17-point output of about a hundred thousand bytes. Any
    // tail left over from the old content would show as 'q'.
    write_file(path, std::string(200000, 'q'));
    ASSERT_TRUE(write_cube_lut(table, path.string(), 17, "", ""));
    EXPECT_EQ(read_lines(path).front(), "#Generated by: Vexmora");
    // No 'q' anywhere means the old file was truncated, not overwritten in place.
    EXPECT_EQ(read_file(path).find('q'), std::string::npos);
}

} // namespace
} // namespace vx1
