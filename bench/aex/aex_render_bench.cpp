// A 3840 × 2160 frame through Huedial.aex in the simulated host's iterate,
// 8 and 16 bits, on one thread up to all threads; reports nanoseconds per
// pixel.
#include "bench/aex/bench_frame.h"
#include "hosts/aehost/ae_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using bench_aex::frame_height;
using bench_aex::frame_width;
using bench_aex::make_frame;

// Loads the module, runs global, parameter and sequence setup once, and applies the graded values.
// A nonzero result from any step means failure and ends the process, because no benchmark can run
// without the instance.
struct bench_host {
    std::unique_ptr<aehost::ae_host> host;
    std::unique_ptr<aehost::effect_instance> inst;

    bench_host()
    {
        host = std::make_unique<aehost::ae_host>(HUEDIAL_AEX_PATH, PF_APPL_ID_AFTER_EFFECTS);
        if (!host->loaded() || host->global_setup() || host->params_setup()) {
            std::fprintf(stderr, "cannot set up %s: %s\n", HUEDIAL_AEX_PATH, host->load_error().c_str());
            std::exit(1);
        }
        inst = host->new_instance();
        if (host->sequence_setup(*inst)) {
            std::fprintf(stderr, "sequence setup failed\n");
            std::exit(1);
        }
        for (const auto& [name, value] : bench_aex::graded)
            aehost::ae_host::set_value(*inst, inst->find_param(name), value);
    }
};

bench_host& shared_host()
{
    // A function-local static: the host is built on first use and shared by every run, so loading
    // and setup stay out of the timings.
    static bench_host h;
    return h;
}

void render(benchmark::State& state)
{
    // The arguments are the depth in bits (8 or 16) and the render thread count.
    bool deep = state.range(0) == 16;
    int threads = int(state.range(1));
    bench_host& b = shared_host();
    aehost::owned_world in = make_frame(deep), out(frame_width, frame_height, deep);
    b.host->set_render_threads(threads);
    // Frame setup and frame setdown both sit outside the measured span.
    if (b.host->frame_setup(*b.inst, in.world, out.world)) {
        state.SkipWithError("frame setup failed");
        return;
    }
    // Elapsed wall time is taken around the whole loop with its own clock, so the counter divides
    // it by all iterations.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (b.host->render(*b.inst, in.world, out.world))
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out.pixels.data());
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    b.host->frame_setdown(*b.inst, in.world, out.world);
    // Wall-clock nanoseconds per pixel, printed as a plain number: the name
    // carries the unit.
    const double pixels = double(frame_width) * frame_height;
    // At least one frame is counted, so a run with zero iterations divides by the pixel count
    // rather than by zero. For example, 10 frames of 8,294,400 pixels in 0.5 s give about 6.03 ns
    // per pixel.
    const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ns_per_pixel"] = elapsed.count() / (pixels * frames);
    state.counters["threads"] = threads;
}

void depth_and_threads(benchmark::internal::Benchmark* b)
{
    // One thread, then doubling up to all of them, to show how rendering scales.
    long all = long(std::max(1u, std::thread::hardware_concurrency()));
    // With 12 hardware threads this registers 1, 2, 4, 8 and 12 for each depth. A reported
    // concurrency of 0 counts as 1, which gives only one run per depth.
    for (long depth : {8, 16}) {
        for (long threads = 1; threads < all; threads *= 2)
            b->Args({depth, threads});
        b->Args({depth, all});
    }
}

} // namespace

// Reports milliseconds of real time, because the render runs across several threads.
BENCHMARK(render)->Apply(depth_and_threads)->ArgNames({"depth", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
