#include "hosts/aehost/host_iterate.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace aehost {
namespace {

template <typename pixel_t>
pixel_t* pixel_at(PF_EffectWorld* w, A_long x, A_long y)
{
    auto* row = static_cast<std::uint8_t*>(w->data) + std::ptrdiff_t(y) * w->rowbytes;
    return reinterpret_cast<pixel_t*>(row) + x;
}

template <typename pixel_t>
PF_Err iterate_rows(int threads, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    pixel_func<pixel_t> fn, PF_EffectWorld* dst, iterate_progress progress)
{
    if (!dst || !dst->data || !fn)
        return PF_Err_BAD_CALLBACK_PARAM;
    PF_Rect r = area ? *area : PF_Rect{0, 0, dst->width, dst->height};
    r.left = std::max<A_long>(r.left, 0);
    r.top = std::max<A_long>(r.top, 0);
    r.right = std::min(r.right, dst->width);
    r.bottom = std::min(r.bottom, dst->height);
    if (src && src->data) {
        r.right = std::min(r.right, src->width);
        r.bottom = std::min(r.bottom, src->height);
    } else {
        src = nullptr;
    }
    if (r.right <= r.left || r.bottom <= r.top)
        return PF_Err_NONE;

    std::atomic<PF_Err> first_error{PF_Err_NONE};
    // Rows finish out of order on several threads; the display hears of them
    // one at a time, in rising order, from whichever thread finished one.
    const bool show_progress = progress.report && *progress.report;
    std::mutex progress_mutex;
    A_long rows_done = 0;
    const A_long rows_total = r.bottom - r.top;
    auto row_done = [&] {
        std::lock_guard lock(progress_mutex);
        ++rows_done;
        const A_long span = progress.final - progress.base;
        (*progress.report)(A_long(progress.base + std::int64_t(span) * rows_done / rows_total), progress.final);
    };
    // Threads take the next unrendered row until none is left, so a band of
    // costly pixels (or a thread the system runs slowly) holds up no one.
    std::atomic<A_long> next_row{r.top};
    auto rows = [&] {
        pixel_t blank{};
        // Without a source every pixel function sees the same blank pixel.
        const std::ptrdiff_t in_step = src ? 1 : 0;
        while (first_error.load(std::memory_order_relaxed) == PF_Err_NONE) {
            const A_long y = next_row.fetch_add(1, std::memory_order_relaxed);
            if (y >= r.bottom)
                return;
            pixel_t* in = src ? pixel_at<pixel_t>(src, r.left, y) : &blank;
            pixel_t* out = pixel_at<pixel_t>(dst, r.left, y);
            for (A_long x = r.left; x < r.right; ++x, in += in_step, ++out) {
                PF_Err err = fn(refcon, x, y, in, out);
                if (err != PF_Err_NONE) {
                    PF_Err none = PF_Err_NONE;
                    first_error.compare_exchange_strong(none, err);
                    return;
                }
            }
            if (show_progress)
                row_done();
        }
    };

    int n = std::clamp<int>(threads, 1, int(r.bottom - r.top));
    std::vector<std::thread> workers;
    // Threads that cannot be had (memory for their stacks, under a cap) leave
    // the rows to those that started, as a host short of memory would.
    try {
        workers.reserve(std::size_t(n - 1));
        for (int i = 1; i < n; ++i)
            workers.emplace_back(rows);
    } catch (const std::exception&) {
    }
    rows();
    for (auto& w : workers)
        w.join();
    return first_error.load();
}

} // namespace

PF_Err iterate_rows8(int threads, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                     pixel_func<PF_Pixel> fn, PF_EffectWorld* dst, iterate_progress progress)
{
    return iterate_rows<PF_Pixel>(threads, src, area, refcon, fn, dst, progress);
}

PF_Err iterate_rows16(int threads, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                      pixel_func<PF_Pixel16> fn, PF_EffectWorld* dst, iterate_progress progress)
{
    return iterate_rows<PF_Pixel16>(threads, src, area, refcon, fn, dst, progress);
}

} // namespace aehost
