#pragma once
// A few threads kept for work that splits into bands of rows (an image
// converted or rendered row by row), so that each piece of such work does not
// start threads of its own. Whoever needs them owns them: they are made on
// the first run and joined when the owner goes, on the owner's thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vx1 {

class row_workers {
public:
    using band_work = std::function<void(std::uint64_t first_row, std::uint64_t end_row)>;

    // threads: the most that work at once, the calling thread included; 0
    // means one per hardware thread, at most max_threads.
    explicit row_workers(unsigned threads = 0);
    ~row_workers();
    row_workers(const row_workers&) = delete;
    row_workers& operator=(const row_workers&) = delete;

    static constexpr unsigned max_threads = 16;

    // Calls work on bands that together cover rows [0, rows) exactly once,
    // on the workers and on the calling thread, and returns when every band
    // is done. Bands are at least min_rows high, so small work stays on the
    // calling thread. One run at a time per object. A thread that cannot be
    // started throws std::bad_alloc before any band is done.
    void run(std::uint64_t rows, const band_work& work, std::uint64_t min_rows = 16);

    unsigned threads() const { return threads_; }

private:
    void start_worker();
    void work_loop();
    // Takes bands until none is left; false when there was none.
    bool take_bands();

    unsigned threads_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const band_work* work_ = nullptr;
    std::uint64_t rows_ = 0;
    std::uint64_t band_rows_ = 0;
    std::uint64_t next_row_ = 0;
    std::atomic<std::uint64_t> rows_done_{0};
    std::atomic<std::uint64_t> generation_{0};
    bool stopping_ = false;
};

} // namespace vx1
