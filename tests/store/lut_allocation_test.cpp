// A LUT file that announces a large table but holds few values costs memory
// for what it holds, not for what it announces. Its own test program: it
// replaces the global operator new to watch the bytes held during one read.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "store/lut_files.h"

namespace {

std::atomic<bool> watching{false};
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> most_held{0};

void note_change(void* block, bool taken)
{
    if (!block || !watching.load(std::memory_order_relaxed))
        return;
    const auto bytes = static_cast<std::int64_t>(malloc_usable_size(block));
    const std::int64_t now = held.fetch_add(taken ? bytes : -bytes) + (taken ? bytes : -bytes);
    std::int64_t most = most_held.load();
    while (now > most && !most_held.compare_exchange_weak(most, now)) {
    }
}

// The most bytes held at once, beyond those held before, while `work` ran.
template <typename Work>
std::int64_t most_bytes_held_during(Work&& work)
{
    held = 0;
    most_held = 0;
    watching = true;
    try {
        work();
    } catch (...) {
        watching = false;
        throw;
    }
    watching = false;
    return most_held.load();
}

} // namespace

// These pair malloc with free on purpose; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    note_change(block, true);
    return block;
}

void operator delete(void* block) noexcept
{
    note_change(block, false);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

#pragma GCC diagnostic pop

namespace vx1 {
namespace {

// Room for a few thousand cells and the reader's own strings, far below the
// 268 MB of a 256-point table.
constexpr std::int64_t short_file_budget = 1 << 20;

struct short_file_case {
    const char* name;
    std::string text;
    lut_data (*read)(std::istream&, bool*);
    const char* failure;
};

void PrintTo(const short_file_case& c, std::ostream* out)
{
    *out << c.name;
}

std::string value_lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "0 0 0\n";
    return text;
}

std::string ramp_of_256()
{
    std::string ramp = "0";
    for (int i = 1; i < 256; ++i)
        ramp += " " + std::to_string(i * 4);
    return ramp + "\n";
}

lut_data (*const cube_reader)(std::istream&, bool*) = &read_cube_lut;
lut_data (*const threedl_reader)(std::istream&, bool*) = &read_3dl_lut;
constexpr const char* cube_short = "ERROR while loading CUBE LUT: Less values than dimension^3 are not supported.";
constexpr const char* threedl_short = "ERROR while loading 3DL LUT: Less values than needed.";

class lut_short_file_test : public ::testing::TestWithParam<short_file_case> {};

TEST_P(lut_short_file_test, HoldsMemoryForTheValuesReadOnly)
{
    const short_file_case& c = GetParam();
    std::istringstream in(c.text);
    bool success = false;
    std::string failure;
    const std::int64_t most = most_bytes_held_during([&] {
        try {
            c.read(in, &success);
        } catch (const std::logic_error& error) {
            failure = error.what();
        }
    });
    EXPECT_EQ(failure, c.failure);
    EXPECT_FALSE(success);
    EXPECT_LT(most, short_file_budget);
}

INSTANTIATE_TEST_SUITE_P(
    cases, lut_short_file_test,
    ::testing::Values(short_file_case{"CubeOfTwentyTwoBytes", "LUT_3D_SIZE 256\n0 0 0\n", cube_reader, cube_short},
                      short_file_case{"CubeWithAFewThousandValues", "LUT_3D_SIZE 256\n" + value_lines(5000),
                                      cube_reader, cube_short},
                      short_file_case{"ThreeDlRampOnly", ramp_of_256(), threedl_reader, threedl_short},
                      short_file_case{"ThreeDlWithAFewThousandValues", ramp_of_256() + value_lines(5000),
                                      threedl_reader, threedl_short}),
    [](const auto& info) { return std::string(info.param.name); });

// The watch itself sees an allocation of the size a full table needs.
TEST(lut_allocation_watch, SeesATableOfTheAnnouncedSize)
{
    const std::int64_t most = most_bytes_held_during([] { lut_data table(64); });
    EXPECT_GE(most, std::int64_t{64} * 64 * 64 * static_cast<std::int64_t>(sizeof(tColorARGB)));
}

} // namespace
} // namespace vx1
