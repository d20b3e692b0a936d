#include "framework/row_workers.h"

#include "framework/out_of_memory.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace vx1 {

namespace {

// The pieces of one piece of work come in quick succession (a preview is
// copied, then converted), and waking a sleeping thread takes far longer on a
// busy machine: a thread that is done looks for the next piece this long
// before it sleeps.
constexpr auto spin_time = std::chrono::microseconds(100);

} // namespace

row_workers::row_workers(unsigned threads)
    : threads_(std::clamp(threads ? threads : std::thread::hardware_concurrency(), 1u, max_threads))
{
}

row_workers::~row_workers()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void row_workers::start_worker()
{
    try {
        workers_.emplace_back([this] { work_loop(); });
    } catch (const std::system_error& e) {
        // A thread refused its stack is memory that ran out, as the hosts
        // know it, not a failure of the work.
        if (means_out_of_memory(e.code()))
            throw std::bad_alloc();
        throw;
    }
}

bool row_workers::take_bands()
{
    bool took = false;
    std::unique_lock lock(mutex_);
    while (work_ && next_row_ < rows_) {
        const std::uint64_t first = next_row_;
        const std::uint64_t end = std::min(rows_, first + band_rows_);
        next_row_ = end;
        const band_work* work = work_;
        lock.unlock();
        (*work)(first, end);
        took = true;
        lock.lock();
        if (rows_done_.fetch_add(end - first, std::memory_order_acq_rel) + (end - first) == rows_)
            done_.notify_all();
    }
    return took;
}

void row_workers::work_loop()
{
    std::uint64_t seen = 0;
    for (;;) {
        const auto spin_until = std::chrono::steady_clock::now() + spin_time;
        while (generation_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < spin_until)
            std::this_thread::yield();
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
        }
        take_bands();
    }
}

void row_workers::run(std::uint64_t rows, const band_work& work, std::uint64_t min_rows)
{
    if (rows == 0)
        return;
    min_rows = std::max<std::uint64_t>(min_rows, 1);
    const std::uint64_t bands_wanted = std::min<std::uint64_t>(threads_, (rows + min_rows - 1) / min_rows);
    if (bands_wanted <= 1) {
        work(0, rows);
        return;
    }
    // Several bands a thread even out threads that the system runs late.
    const std::uint64_t bands = bands_wanted * 4;
    {
        std::lock_guard lock(mutex_);
        while (workers_.size() + 1 < threads_)
            start_worker();
        work_ = &work;
        rows_ = rows;
        band_rows_ = std::max<std::uint64_t>(min_rows, (rows + bands - 1) / bands);
        next_row_ = 0;
        rows_done_.store(0);
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    take_bands();
    // The last bands end at about the same time as this thread's.
    const auto spin_until = std::chrono::steady_clock::now() + spin_time;
    while (rows_done_.load(std::memory_order_acquire) != rows && std::chrono::steady_clock::now() < spin_until)
        std::this_thread::yield();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return rows_done_.load() == rows_; });
    work_ = nullptr;
}

} // namespace vx1
