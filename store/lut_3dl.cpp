// .3dl files: an input ramp line whose number of values is the edge length
// and whose first and last values give the input range, then edge³ lines of
// integers "R G B" with the blue index running fastest. The data's own bit
// depth (10, 12, 16 bits ...) is found from its largest value.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "framework/string_utils.h"
#include "store/lut_files.h"
#include "store/lut_text.h"
#include "store/utf8_path.h"

namespace vx1 {

namespace {

constexpr const char* threedl_read_context = "ERROR while loading 3DL LUT";
constexpr std::uint64_t threedl_default_edge = 17;
constexpr float threedl_default_min = 0.0f;
constexpr float threedl_default_max = 1023.0f;
constexpr std::uint32_t threedl_written_edge = 17;
constexpr float threedl_written_max = 1023.0f;
constexpr const char* threedl_written_ramp = "0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023";

lut_data identity_table()
{
    lut_data table(lut_file_fallback_edge);
    table.set_identity();
    return table;
}

bool is_ramp_skip_line(const std::string& line_as_read)
{
    return line_as_read.empty() || line_as_read.front() == '#' || line_as_read.rfind("3DMESH", 0) == 0;
}

// 2^ceil(log2 m) − 1 in single precision: the largest value of the bit depth
// that holds m. Worked in double after the power so that no value of m (0,
// negative, NaN, infinite) reaches an undefined conversion; m ≤ 1 gives 0 or
// less.
double bit_depth_top(float largest)
{
    const float power = std::pow(2.0f, std::ceil(std::log2(largest)));
    return std::trunc(static_cast<double>(power)) - 1.0;
}

// Integer part of value × 1023, saturated for values no table should hold.
long long written_component(float value)
{
    const float scaled = value * threedl_written_max;
    if (!(scaled == scaled))
        return 0;
    constexpr float limit = 2147483647.0f;
    if (scaled >= limit)
        return 2147483647LL;
    if (scaled <= -limit)
        return -2147483647LL;
    return static_cast<long long>(scaled);
}

} // namespace

lut_data read_3dl_lut(std::istream& in, bool* success)
{
    lut_line_reader reader(in);
    std::uint64_t edge = threedl_default_edge;
    float minimum = threedl_default_min;
    float maximum = threedl_default_max;

    std::string line;
    while (!reader.ended()) {
        reader.next(line);
        if (is_ramp_skip_line(line))
            continue;
        trim(line);
        if (!lut_line_starts_number(line))
            continue;
        const std::vector<std::string> tokens = lut_split_line(line);
        edge = tokens.size();
        minimum = lut_token_to_float(tokens.front());
        maximum = lut_token_to_float(tokens.back());
        break;
    }

    lut_check_edge(edge, threedl_read_context);
    lut_data table(edge);
    const std::uint64_t needed = edge * edge * edge;
    for (auto& cell : table.points)
        cell = {1.0f, 0.0f, 0.0f, 0.0f};

    // Cells arrive in the table's own order (blue fastest).
    float largest = 0.0f;
    std::uint64_t stored = 0;
    while (stored < needed) {
        if (!reader.next(line))
            throw std::logic_error("ERROR while loading 3DL LUT: Less values than needed.");
        if (!line.empty() && line.front() == '#')
            continue;
        trim(line);
        const std::vector<std::string> tokens = lut_split_line(line);
        if (tokens.size() < 3)
            continue;
        const float r = lut_token_to_float(tokens[0]);
        const float g = lut_token_to_float(tokens[1]);
        const float b = lut_token_to_float(tokens[2]);
        table.points[static_cast<std::size_t>(stored)] = {1.0f, r, g, b};
        largest = std::max({largest, r, g, b});
        ++stored;
    }

    const double top = bit_depth_top(largest);
    if (top > maximum)
        maximum = static_cast<float>(top);
    // A ramp 0 … 1023 stands for 1024 steps.
    const float scale = maximum - minimum + 1.0f;
    for (auto& cell : table.points) {
        cell.r = clamp(cell.r / scale - minimum, minimum, maximum);
        cell.g = clamp(cell.g / scale - minimum, minimum, maximum);
        cell.b = clamp(cell.b / scale - minimum, minimum, maximum);
    }

    if (success)
        *success = true;
    return table;
}

lut_data read_3dl_lut(const std::string& path, bool* success)
{
    std::ifstream file;
    if (!lut_open_for_reading(path, file))
        return identity_table();
    return read_3dl_lut(file, success);
}

bool write_3dl_lut(const lut_data& table, const std::string& path, const std::string& product_name,
                   const std::string& author)
{
    std::ofstream file(path_from_utf8(path), std::ios::out | std::ios::trunc);
    if (!file.is_open())
        return false;

    std::string text;
    text += lut_generated_by_line(product_name, author) + '\n';
    text += product_name.empty() ? fmt::format("#Generated by {} - ", lut_vendor_name)
                                 : fmt::format("#Generated by: {} - {} - ", lut_vendor_name, product_name);
    text += "Title: " + lut_title_from_path(path);
    if (!author.empty())
        text += " - Author: " + author;
    text += '\n';
    text += "3DMESH\n";
    text += "Mesh 4 10\n";
    text += threedl_written_ramp;
    text += "\n\n";
    for (std::uint32_t r = 0; r < threedl_written_edge; ++r)
        for (std::uint32_t g = 0; g < threedl_written_edge; ++g)
            for (std::uint32_t b = 0; b < threedl_written_edge; ++b) {
                const tColorARGB c = table.sample_grid17(r, g, b);
                fmt::format_to(std::back_inserter(text), "{} {} {}\n", written_component(c.r),
                               written_component(c.g), written_component(c.b));
            }
    file << text;
    return true;
}

} // namespace vx1
