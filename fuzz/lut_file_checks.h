#pragma once
// What both LUT readers promise, checked on one input: the stream and the
// file forms agree; a table is whole (edge 2 to 256, edge³ cells, alpha 1);
// a failure is one of the documented exceptions; and an accepted table with
// moderate values writes as .cube and reads back as its resampling (clamped
// to the .cube domain), and writes as .3dl and reads back whole.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "fuzz/fuzz_support.h"
#include "store/lut_files.h"

namespace huedial_fuzz {

struct lut_reading {
    bool thrown = false;
    std::string what;
    bool success = false;
    std::vector<vx1::tColorARGB> cells;
    std::uint64_t edge = 0;
};

template <typename Read> lut_reading read_lut(Read read)
{
    lut_reading result;
    try {
        vx1::lut_data table = read(&result.success);
        result.edge = table.edge_length;
        result.cells = std::move(table.points);
    } catch (const std::logic_error& e) { // invalid_argument and out_of_range included
        result.thrown = true;
        result.what = e.what();
    }
    return result;
}

inline bool near(float got, float expected)
{
    return std::fabs(got - expected) <= std::max(0.00006f, std::fabs(expected) * 2e-6f);
}

inline void check_written_tables(const vx1::lut_data& table)
{
    const auto& folder = scratch_folder();
    const std::string cube_path = (folder / "written.cube").string();
    FUZZ_CHECK(vx1::write_cube_lut(table, cube_path, 17, "", ""));
    bool success = false;
    const vx1::lut_data cube = vx1::read_cube_lut(cube_path, &success);
    FUZZ_CHECK(success && cube.edge_length == 17);
    for (unsigned r = 0; r < 17; ++r)
        for (unsigned g = 0; g < 17; ++g)
            for (unsigned b = 0; b < 17; ++b) {
                // The .cube reader clamps to the file's domain, 0 to 1 as written.
                vx1::tColorARGB expected = table.sample_grid17(r, g, b);
                for (float* v : {&expected.r, &expected.g, &expected.b})
                    *v = std::clamp(*v, 0.0f, 1.0f);
                const vx1::tColorARGB& got = cube.get_cell(r, g, b);
                if (!(near(got.r, expected.r) && near(got.g, expected.g) && near(got.b, expected.b)))
                    std::fprintf(stderr, "cell (%u, %u, %u): written %.9g %.9g %.9g, read back %.9g %.9g %.9g\n", r, g,
                                 b, expected.r, expected.g, expected.b, got.r, got.g, got.b);
                FUZZ_CHECK(near(got.r, expected.r) && near(got.g, expected.g) && near(got.b, expected.b));
                FUZZ_CHECK(got.a == 1.0f);
            }

    const std::string threedl_path = (folder / "written.3dl").string();
    FUZZ_CHECK(vx1::write_3dl_lut(table, threedl_path, "", ""));
    success = false;
    const vx1::lut_data threedl = vx1::read_3dl_lut(threedl_path, &success);
    FUZZ_CHECK(success && threedl.edge_length == 17);
    for (const auto& cell : threedl.points)
        FUZZ_CHECK(std::isfinite(cell.r) && std::isfinite(cell.g) && std::isfinite(cell.b));
}

template <typename StreamRead, typename PathRead>
void check_lut_reader(const std::uint8_t* data, std::size_t size, StreamRead stream_read, PathRead path_read,
                      const char* file_name)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const lut_reading from_stream = read_lut([&](bool* success) {
        std::istringstream in(text);
        return stream_read(in, success);
    });
    const auto path = scratch_folder() / file_name;
    write_file(path, data, size);
    const lut_reading from_file = read_lut([&](bool* success) { return path_read(path.string(), success); });

    FUZZ_CHECK(from_stream.thrown == from_file.thrown && from_stream.what == from_file.what);
    FUZZ_CHECK(from_stream.success == from_file.success);
    FUZZ_CHECK(same_cells(from_stream.cells, from_file.cells) && from_stream.edge == from_file.edge);
    FUZZ_CHECK(from_stream.thrown != from_stream.success);
    if (!from_stream.success)
        return;

    FUZZ_CHECK(from_stream.edge >= 2 && from_stream.edge <= 256);
    FUZZ_CHECK(from_stream.cells.size() == from_stream.edge * from_stream.edge * from_stream.edge);
    bool moderate = true;
    for (const auto& cell : from_stream.cells) {
        FUZZ_CHECK(cell.a == 1.0f);
        for (float v : {cell.r, cell.g, cell.b})
            moderate = moderate && std::isfinite(v) && std::fabs(v) <= 1e6f;
    }
    // Resampling large tables costs more than the fuzzer should spend on one input.
    if (moderate && from_stream.edge <= 64) {
        vx1::lut_data table(from_stream.edge);
        table.points = from_stream.cells;
        check_written_tables(table);
    }
}

} // namespace huedial_fuzz
