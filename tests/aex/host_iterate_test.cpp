// The simulated host's iterate: rows handed out to threads must still reach
// every pixel of the area exactly once, and a pixel function's error must
// end the pass and come back.
#include "hosts/aehost/host_iterate.h"
#include "hosts/aehost/host_world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// 37 by 23 is uneven in both directions, so rows never divide evenly among 3, 5 or 8 threads, and
// 64 threads outnumber the 23 rows.
constexpr A_long width = 37;
constexpr A_long height = 23;

// Every thread shares this through the refcon. visits holds one counter per pixel at y * width +
// x. calls counts every invocation, failing ones included.
struct visit_log {
    std::unique_ptr<std::atomic<int>[]> visits{new std::atomic<int>[width * height]{}};
    std::atomic<int> calls{0};
    // A negative value means never fail. Otherwise calls numbered fail_after and later return the
    // error, so with 100 the calls numbered 0 to 99 succeed.
    int fail_after = -1;
};

// Writes the pixel's position into out and counts the visit.
PF_Err visit(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out)
{
    auto* log = static_cast<visit_log*>(refcon);
    // fetch_add returns the old count, so calls are numbered from 0 in arrival order across all
    // threads.
    const int call = log->calls.fetch_add(1);
    if (log->fail_after >= 0 && call >= log->fail_after)
        return PF_Err_OUT_OF_MEMORY;
    // Only successful calls mark a visit.
    log->visits[y * width + x].fetch_add(1);
    *out = {in->alpha, std::uint8_t(x), std::uint8_t(y), in->blue};
    return PF_Err_NONE;
}

TEST(HostIterate, EveryPixelOfTheAreaOnceWhateverTheThreadCount)
{
    struct iterate_case {
        int threads;
        bool whole_world;
        bool with_source;
    } cases[] = {{1, true, true}, {3, true, true}, {8, true, false}, {64, true, true}, {5, false, true},
                 {2, false, false}};
    // PF_Rect is left, top, right, bottom, with right and bottom exclusive as the check below
    // shows: 26 columns by 17 rows, 442 pixels.
    const PF_Rect area{4, 2, 30, 19};
    for (const auto& c : cases) {
        aehost::owned_world src(width, height, false), dst(width, height, false);
        // Source pixels are alpha 200 and blue x + y, so the checks can tell channels carried
        // through from the ones visit writes.
        for (A_long y = 0; y < height; ++y)
            for (A_long x = 0; x < width; ++x)
                *src.pixel8(x, y) = {200, 0, 0, std::uint8_t(x + y)};
        visit_log log;
        // A null area asks for the whole world.
        const PF_Rect* a = c.whole_world ? nullptr : &area;
        ASSERT_EQ(aehost::iterate_rows8(c.threads, c.with_source ? &src.world : nullptr, a, &log, visit, &dst.world),
                  PF_Err_NONE);
        for (A_long y = 0; y < height; ++y)
            for (A_long x = 0; x < width; ++x) {
                const bool inside =
                    c.whole_world || (x >= area.left && x < area.right && y >= area.top && y < area.bottom);
                ASSERT_EQ(log.visits[y * width + x].load(), inside ? 1 : 0)
                    << c.threads << " threads at " << x << "," << y;
                const PF_Pixel p = *dst.pixel8(x, y);
                if (!inside)
                    continue;
                ASSERT_EQ(p.red, x);
                ASSERT_EQ(p.green, y);
                // Without a source, the pixel function is expected to see alpha and blue of zero.
                ASSERT_EQ(p.alpha, c.with_source ? 200 : 0);
                ASSERT_EQ(p.blue, c.with_source ? x + y : 0);
            }
    }
}

TEST(HostIterate, AnErrorEndsThePassAndIsReturned)
{
    for (int threads : {1, 4}) {
        aehost::owned_world src(width, height, false), dst(width, height, false);
        visit_log log;
        log.fail_after = 100;
        // The whole 851-pixel world is requested, so the 101st call fails long before the end;
        // with 4 threads the call bound below is 100 + 4 * 37 = 248.
        EXPECT_EQ(aehost::iterate_rows8(threads, &src.world, nullptr, &log, visit, &dst.world), PF_Err_OUT_OF_MEMORY);
        // Each thread stops at its first failure or before its next row.
        EXPECT_LT(log.calls.load(), 100 + threads * width) << threads << " threads";
    }
}

TEST(HostIterate, ProgressRisesRowByRowFromBaseToFinal)
{
    for (int threads : {1, 6}) {
        aehost::owned_world src(width, height, false), dst(width, height, false);
        visit_log log;
        std::vector<std::pair<A_long, A_long>> reports;
        aehost::progress_func report = [&](A_long current, A_long total) { reports.emplace_back(current, total); };
        // Base 10 and final 10 + 46 = 56, spread over 23 rows, give a step of 2 per row.
        ASSERT_EQ(aehost::iterate_rows8(threads, &src.world, nullptr, &log, visit, &dst.world, {10, 10 + 2 * height, &report}),
                  PF_Err_NONE);
        ASSERT_EQ(reports.size(), std::size_t(height)) << threads << " threads";
        for (std::size_t i = 0; i < reports.size(); ++i) {
            // Reports must arrive in row order even with 6 threads: 12, 14 and so on up to 56,
            // which equals the final value.
            EXPECT_EQ(reports[i].first, A_long(10 + 2 * (i + 1))) << threads << " threads, report " << i;
            EXPECT_EQ(reports[i].second, 10 + 2 * height);
        }
    }
}

} // namespace
