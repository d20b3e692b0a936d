/*
 * Checks lut_data, a cube of edge_length³ colour points: its construction limits and zero fill, an
 * identity built by dividing each index by edge − 1, a flat order with red slowest and blue
 * fastest, resampling onto the fixed 17- and 32-point grids, conversion from the 32-point tintset
 * colour table, and move assignment. counting_table stores each cell's own flat index in red. That
 * lets every test read back which cell get_cell or a sampler returned.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/theme/theme_test_support.h"
#include "theme/lut_data.h"

namespace vx1 {
namespace {

// Each cell gets alpha i % 3, red i, green i / 2 and blue 1, so red reads back the flat index: for
// edge 5, get_cell(1, 0, 0).r is 25.
lut_data counting_table(std::uint64_t n)
{
    lut_data t(n);
    // The loop runs over points.size(), the edge cubed, so every cell is filled whatever the edge.
    for (std::size_t i = 0; i < t.points.size(); ++i)
        t.points[i] = {static_cast<float>(i % 3), static_cast<float>(i), static_cast<float>(i) * 0.5f, 1.0f};
    return t;
}

TEST(LutData, EdgeBelowTwoIsRefusedWithItsMessage)
{
    // Both 0 and 1 must throw logic_error with exactly this text; reaching FAIL means the
    // constructor accepted the edge.
    for (std::uint64_t edge : {0u, 1u}) {
        try {
            lut_data t(edge);
            FAIL() << "edge " << edge << " accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Edge length must be at least 2");
        }
    }
    // An edge whose cube wraps around 64 bits would give a table too small
    // for its cells.
    EXPECT_THROW(lut_data(std::uint64_t{1} << 22), std::length_error);
    // (2^22)^3 is 2^66, which is 0 modulo 2^64, hence the length_error above. Edge 2 is the
    // smallest accepted: it gives 2^3 = 8 points, all zero, and no name.
    const lut_data two(2);
    EXPECT_EQ(two.points.size(), 8u);
    EXPECT_EQ(two.points[7], (tColorARGB{0, 0, 0, 0}));
    EXPECT_TRUE(two.name.empty());
}

TEST(LutData, IdentityUsesDivisionAndReachesExactlyOne)
{
    lut_data two(2);
    // Identity sets cell (i, j, k) to alpha 1 and channels i, j, k divided by edge − 1, so with
    // edge 2 each channel is exactly 0 or 1.
    two.set_identity();
    for (unsigned i = 0; i < 2; ++i)
        for (unsigned j = 0; j < 2; ++j)
            for (unsigned k = 0; k < 2; ++k)
                EXPECT_EQ(two.get_cell(i, j, k), (tColorARGB{1.0f, float(i), float(j), float(k)}));

    lut_data t32(32);
    t32.set_identity();
    // For edge 32, 31 / 31 is exactly 1, and cell (0, 3, 30) holds 3/31 and 30/31 as the same
    // single-precision divisions the expected value uses.
    EXPECT_EQ(t32.get_cell(31, 31, 31), (tColorARGB{1, 1, 1, 1}));
    EXPECT_EQ(t32.get_cell(0, 3, 30), (tColorARGB{1.0f, 0.0f, 3.0f / 31.0f, 30.0f / 31.0f}));
    // The 32-point colour table's identity stops short of 1.
    EXPECT_EQ(tintset_v1::lut_type(lut_init::identity).cells.back().r, 0.999999642f);
}

TEST(LutData, CellOrderIsRedSlowestBlueFastest)
{
    // With edge 5 the flat index is 25·r + 5·g + b: stepping blue moves by 1, green by 5 and red
    // by 25, and the far corner is 5³ − 1 = 124.
    const lut_data t = counting_table(5);
    EXPECT_EQ(t.get_cell(0, 0, 1).r, 1.0f);
    EXPECT_EQ(t.get_cell(0, 1, 0).r, 5.0f);
    EXPECT_EQ(t.get_cell(1, 0, 0).r, 25.0f);
    EXPECT_EQ(t.get_cell(4, 4, 4).r, 124.0f);
}

TEST(LutData, GridOfTheSameEdgeReturnsCellsUnchanged)
{
    const lut_data t17 = counting_table(17);
    const lut_data t32 = counting_table(32);
    // When the table's edge equals the grid size, each grid point falls on a cell, so sampling
    // must return that cell unchanged; the strides only keep the loops short.
    for (unsigned i = 0; i < 17; i += 4)
        for (unsigned j = 0; j < 17; j += 3)
            for (unsigned k = 0; k < 17; ++k)
                ASSERT_EQ(t17.sample_grid17(i, j, k), t17.get_cell(i, j, k));
    for (unsigned i = 0; i < 32; i += 5)
        for (unsigned k = 0; k < 32; ++k)
            ASSERT_EQ(t32.sample_grid32(i, 7, k), t32.get_cell(i, 7, k));
}

TEST(LutData, TwoPointIdentitySamplesTheRegularGrid)
{
    lut_data two(2);
    two.set_identity();
    // An identity of edge 2 is linear in each channel, so grid point i must come out as i/16 on
    // the 17-point grid and as i/31 on the 32-point grid, within 1e-6.
    for (unsigned i = 0; i <= 16; ++i)
        for (unsigned j = 0; j <= 16; j += 4)
            for (unsigned k = 0; k <= 16; k += 2) {
                const tColorARGB c = two.sample_grid17(i, j, k);
                ASSERT_EQ(c.a, 1.0f);
                ASSERT_NEAR(c.r, i / 16.0, 1e-6);
                ASSERT_NEAR(c.g, j / 16.0, 1e-6);
                ASSERT_NEAR(c.b, k / 16.0, 1e-6);
            }
    for (unsigned i = 0; i <= 31; ++i) {
        const tColorARGB c = two.sample_grid32(i, 31 - i, 0);
        ASSERT_NEAR(c.r, i / 31.0, 1e-6);
        ASSERT_NEAR(c.g, (31 - i) / 31.0, 1e-6);
    }
}

TEST(LutData, FinerTablesAreSampledAtTheirGridPoints)
{
    // 33 points: the 17-point grid falls on every second cell.
    const lut_data t33 = counting_table(33);
    for (unsigned i = 0; i <= 16; i += 3)
        for (unsigned j = 0; j <= 16; j += 5)
            for (unsigned k = 0; k <= 16; ++k)
                ASSERT_EQ(t33.sample_grid17(i, j, k), t33.get_cell(2 * i, 2 * j, 2 * k)) << i << j << k;
    // 63 points: the 32-point grid likewise.
    const lut_data t63 = counting_table(63);
    for (unsigned i = 0; i <= 31; i += 6)
        for (unsigned k = 0; k <= 31; ++k)
            ASSERT_EQ(t63.sample_grid32(i, 9, k), t63.get_cell(2 * i, 18, 2 * k));
    // The last grid point is the last cell, also for an edge that does not divide.
    const lut_data t20 = counting_table(20);
    // 19 is a multiple of neither 16 nor 31, yet the last grid point must still reach cell 19. The
    // tolerance is relative to the largest red value, 20³ − 1 = 7999.
    const tColorARGB last17 = t20.sample_grid17(16, 16, 16);
    const tColorARGB last32 = t20.sample_grid32(31, 0, 31);
    EXPECT_NEAR(last17.r, t20.get_cell(19, 19, 19).r, 1e-5 * 7999);
    EXPECT_NEAR(last32.r, t20.get_cell(19, 0, 19).r, 1e-5 * 7999);
    EXPECT_NEAR(last32.g, t20.get_cell(19, 0, 19).g, 1e-5 * 7999);
}

TEST(LutData, MadeFromAColourTableKeepsTheOrder)
{
    // Cells must be copied in the same order. The spot checks pin index_of(0, 0, 1) to 1 and
    // index_of(1, 0, 0) to 1024 = 32 × 32, so both layouts put blue fastest and red slowest.
    const auto table = test::random_table(9);
    const lut_data d = make_lut_data(*table);
    EXPECT_EQ(d.edge_length, 32u);
    EXPECT_TRUE(d.name.empty());
    EXPECT_EQ(d.points[0], table->cells[0]);
    EXPECT_EQ(d.points[1], table->cells[tintset_v1::lut_type::index_of(0, 0, 1)]);
    EXPECT_EQ(d.points[1024], table->cells[tintset_v1::lut_type::index_of(1, 0, 0)]);
    EXPECT_EQ(d.points, table->cells);
}

TEST(LutData, MoveTakesOverAllMembers)
{
    lut_data source = counting_table(3);
    source.name = "grade";
    lut_data target(2);
    // The target starts with edge 2, so each checked member must change: edge 3, 3³ = 27 points
    // and the name all come from the source.
    target = std::move(source);
    EXPECT_EQ(target.edge_length, 3u);
    EXPECT_EQ(target.points.size(), 27u);
    EXPECT_EQ(target.name, "grade");
}

} // namespace
} // namespace vx1
