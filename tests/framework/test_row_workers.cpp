// Rows split into bands on kept threads: every row is worked on exactly once,
// whatever the count of rows and threads, run after run on the same threads.
#include "framework/row_workers.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <memory>
#include <new>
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

// Runs work on four threads in a child whose address space has no room for
// another thread's stack; ends with 0 when the run throws std::bad_alloc
// before any band is done.
[[noreturn]] void run_with_stacks_refused()
{
    vx1::row_workers workers(4);
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
        std::_Exit(3);
    std::fclose(statm);
    // Room for the work, none for an 8 MB stack.
    const rlimit cap{rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (2 << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &cap);
    std::atomic<std::uint64_t> done{0};
    try {
        workers.run(4000, [&](std::uint64_t first, std::uint64_t end) { done += end - first; }, 16);
    } catch (const std::bad_alloc&) {
        std::_Exit(done == 0 ? 0 : 4);
    } catch (...) {
        std::_Exit(5);
    }
    std::_Exit(6);
}

// A worker thread that could not start (its stack refused under an address
// space cap) ended the work as an unexpected error, -1 in the hosts. It is
// memory that ran out, said before any band is done.
TEST(RowWorkers, AThreadThatCannotStartIsMemoryThatRanOut)
{
#if defined(HUEDIAL_TEST_SHADOW_MEMORY)
    GTEST_SKIP() << "the sanitizer's shadow memory needs the whole address space";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_with_stacks_refused(), ::testing::ExitedWithCode(0), "");
}

} // namespace
