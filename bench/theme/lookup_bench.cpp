// One trilinear lookup per pixel of a 4K frame of random colours.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "theme/lut_argb.h"

namespace {

// 3840 x 2160 gives 8,294,400 pixels, so each timed iteration performs that many lookups.
constexpr std::size_t frame_pixels = 3840 * 2160;

const std::vector<vx1::tColorARGB>& frame()
{
    // The frame is built on the first call and then kept, so generating it stays out of every
    // timed iteration; seed 1 makes it the same frame on each run.
    static const std::vector<vx1::tColorARGB> pixels = [] {
        std::mt19937 gen(1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<vx1::tColorARGB> p(frame_pixels);
        for (auto& c : p)
            c = {1.0f, unit(gen), unit(gen), unit(gen)};
        return p;
    }();
    return pixels;
}

void lookup_4k_frame(benchmark::State& state)
{
    vx1::lut_argb<32> table(vx1::lut_init::identity);
    std::mt19937 gen(2);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Random cells (seed 2) replace the identity contents, so a lookup does not simply return its
    // input.
    for (auto& c : table.cells)
        c = {1.0f, unit(gen), unit(gen), unit(gen)};
    const auto& pixels = frame();

    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& px : pixels) {
            const vx1::tColorARGB out = table.lookup(px);
            // The sum goes to DoNotOptimize so the compiler cannot drop the lookups.
            sum += out.r + out.g + out.b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
    // An inverted, iteration-invariant rate turns pixels per second into seconds per lookup.
    state.counters["per_lookup"] = benchmark::Counter(
        static_cast<double>(pixels.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(lookup_4k_frame)->Unit(benchmark::kMillisecond);

} // namespace
