// Rows split into bands on kept threads: every row is worked on exactly once,
// whatever the count of rows and threads, run after run on the same threads.
#include "framework/row_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(RowWorkers, EveryRowExactlyOnceRunAfterRun)
{
    for (unsigned threads : {1u, 2u, 5u, 8u}) {
        vx1::row_workers workers(threads);
        for (std::uint64_t rows : {0ull, 1ull, 15ull, 16ull, 17ull, 933ull, 100003ull})
            for (std::uint64_t min_rows : {1ull, 16ull}) {
                auto visits = std::make_unique<std::atomic<int>[]>(rows + 1);
                std::atomic<std::uint64_t> calls{0};
                workers.run(
                    rows,
                    [&](std::uint64_t first, std::uint64_t end) {
                        ASSERT_LT(first, end);
                        ASSERT_LE(end, rows);
                        ++calls;
                        for (std::uint64_t r = first; r < end; ++r)
                            ++visits[r];
                    },
                    min_rows);
                for (std::uint64_t r = 0; r < rows; ++r)
                    ASSERT_EQ(visits[r].load(), 1) << rows << " rows on " << threads << " threads, row " << r;
                EXPECT_EQ(calls.load() == 0, rows == 0);
            }
    }
}

TEST(RowWorkers, SmallWorkStaysOnTheCallingThreadAndLargeWorkIsShared)
{
    vx1::row_workers workers(4);
    std::set<std::thread::id> seen;
    std::mutex mutex;
    const auto note = [&](std::uint64_t, std::uint64_t) {
        std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
        // Long enough that the other threads find bands of their own.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    workers.run(10, note, 16);
    EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
    seen.clear();
    workers.run(4000, note, 16);
    EXPECT_GT(seen.size(), 1u);
}

} // namespace
