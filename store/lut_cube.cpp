// .cube files: optional header keywords (LUT_3D_SIZE / LUT_1D_SIZE,
// DOMAIN_MIN, DOMAIN_MAX, TITLE, any letter case), then edge³ lines "R G B"
// with the red index running fastest.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "framework/string_utils.h"
#include "store/lut_files.h"
#include "store/lut_text.h"

namespace vx1 {

namespace {

constexpr const char* cube_read_context = "ERROR while loading CUBE LUT";
constexpr std::uint64_t cube_default_edge = 17;
constexpr std::uint32_t cube_edge_small = 17;
constexpr std::uint32_t cube_edge_large = 32;

// Index in table order of the cell that arrives at position stored in file order, where red runs
// fastest. With n = 17, stored 1 is r=1, g=0, b=0 and lands at (1·17+0)·17+0 = 289.
std::size_t cube_order_index(std::uint64_t stored, std::uint64_t n)
{
    const std::uint64_t r = stored % n;
    const std::uint64_t g = (stored / n) % n;
    const std::uint64_t b = stored / (n * n);
    return static_cast<std::size_t>((r * n + g) * n + b);
}

// File order (red fastest) to table order (blue fastest) in place: the two
// orders differ by swapping the red and blue indices, so each cell trades
// places with at most one other.
void cube_to_table_order(std::vector<tColorARGB>& cells, std::uint64_t n)
{
    // The index mapping only swaps r and b, so it is its own inverse. Swapping only when i < j
    // moves each pair once; a second swap from j would undo the first. Cells with r == b stay
    // where they are.
    for (std::uint64_t i = 0; i < cells.size(); ++i) {
        const std::size_t j = cube_order_index(i, n);
        if (i < j)
            std::swap(cells[static_cast<std::size_t>(i)], cells[j]);
    }
}

} // namespace

// Header keywords are read until the first line that starts with a number. That line is left in
// line and becomes the first data line of the loop below. Unknown keywords such as TITLE are
// skipped.
lut_data read_cube_lut(std::istream& in, bool* success)
{
    lut_line_reader reader(in);
    std::uint64_t edge = cube_default_edge;
    std::array<float, 3> domain_min{0.0f, 0.0f, 0.0f};
    std::array<float, 3> domain_max{1.0f, 1.0f, 1.0f};

    std::string line;
    while (!reader.ended()) {
        reader.next(line);
        trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (lut_line_starts_number(line))
            break;
        const std::vector<std::string> tokens = lut_split_line(line);
        const std::string keyword = to_lower(tokens.front());
        if (keyword == "lut_3d_size" || keyword == "lut_1d_size") {
            // A later size keyword overrides an earlier one. LUT_1D_SIZE is taken as the 3D edge
            // as well.
            edge = lut_token_to_size(lut_token_at(tokens, 1));
        } else if (keyword == "domain_min" || keyword == "domain_max") {
            std::array<float, 3>& domain = keyword == "domain_min" ? domain_min : domain_max;
            for (std::size_t c = 0; c < 3; ++c)
                domain[c] = lut_token_to_float(lut_token_at(tokens, c + 1));
        }
    }

    // Integer domains (such as 0..1023) hold span + 1 steps per unit range.
    std::array<float, 3> scale{};
    // A span above 1 is read as integer steps. A domain of 0..1023 gives a scale of 1024, so a
    // value of 512 becomes 0.5. The default 0..1 divides by 1 and leaves values as written.
    for (std::size_t c = 0; c < 3; ++c) {
        const float span = domain_max[c] - domain_min[c];
        scale[c] = span > 1.0f ? span + 1.0f : span;
    }

    lut_check_edge(edge, cube_read_context);
    const std::uint64_t needed = edge * edge * edge;
    std::vector<tColorARGB> cells;

    for (;;) {
        const std::vector<std::string> tokens = lut_split_line(line);
        if (tokens.size() >= 3) {
            std::array<float, 3> rgb{};
            for (std::size_t c = 0; c < 3; ++c) {
                const float value = lut_token_to_float(tokens[c]);
                rgb[c] = clamp((value - domain_min[c]) / scale[c], domain_min[c], domain_max[c]);
            }
            lut_append_cell(cells, {1.0f, rgb[0], rgb[1], rgb[2]}, needed);
        }
        // Checked before reading on, so lines after the last needed cell are never read. A file
        // that ends first throws.
        if (cells.size() == needed)
            break;
        if (reader.ended())
            throw std::logic_error("ERROR while loading CUBE LUT: Less values than dimension^3 are not supported.");
        reader.next(line);
        trim(line);
    }

    // The file lists red fastest, but lut_from_cells gets the table's blue-fastest order.
    cube_to_table_order(cells, edge);
    if (success)
        *success = true;
    return lut_from_cells(edge, std::move(cells));
}

lut_data read_cube_lut(const std::string& path, bool* success)
{
    // The cast picks the stream overload out of the two read_cube_lut overloads.
    return read_lut_file(path, success, static_cast<lut_data (*)(std::istream&, bool*)>(&read_cube_lut));
}

bool write_cube_lut(const lut_data& table, const std::string& path, std::uint32_t edge,
                    const std::string& product_name, const std::string& author)
{
    // Checked before any text is built, so a bad edge never reaches the file.
    if (edge != cube_edge_small && edge != cube_edge_large)
        throw std::logic_error("ERROR while saving CUBE LUT: Edge length must be 17 or 32");

    std::string text;
    text += lut_generated_by_line(product_name, author) + '\n';
    text += fmt::format("TITLE \"{}\"\n", lut_title_from_path(path));
    text += fmt::format("LUT_3D_SIZE {}\n", edge);
    // b is outermost and r innermost, so red runs fastest in the written file, matching the order
    // read_cube_lut expects.
    for (std::uint32_t b = 0; b < edge; ++b)
        for (std::uint32_t g = 0; g < edge; ++g)
            for (std::uint32_t r = 0; r < edge; ++r) {
                const tColorARGB c = edge == cube_edge_small ? table.sample_grid17(r, g, b)
                                                             : table.sample_grid32(r, g, b);
                fmt::format_to(std::back_inserter(text), "{:.4f} {:.4f} {:.4f}\n", c.r, c.g, c.b);
            }
    return write_lut_text_file(path, text);
}

} // namespace vx1
